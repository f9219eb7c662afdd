/*
 * Converts the settings enums to and from the values they are stored by. For each enum, a list of
 * its cases drives the reverse lookup: the stored value is compared with the value of each listed
 * case in turn, so both directions share one set of texts. RefreshSpeed differs in using its
 * number of seconds as the stored value and keeping a separate label. An unknown value comes back
 * as nullopt, which leaves the choice of a fallback to the caller.
 */
#include "model/SettingsEnums.h"

#include "model/SiteLabels.h"

namespace SettingsEnums {
namespace {

// Searches only `cases`, so an enumerator left out of its list can be written but never read back.
// Raw values within one enum must differ, since the first match wins.
template <typename Enum, typename RawOf>
std::optional<Enum> fromRaw(const QList<Enum>& cases, RawOf rawOf, const QString& raw) {
    for (Enum value : cases) {
        if (rawOf(value) == raw) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

QList<MenuBarStyle> allMenuBarStyles() {
    return {MenuBarStyle::oneTool,   MenuBarStyle::ringsAndPercent, MenuBarStyle::activity,
            MenuBarStyle::ringsOnly, MenuBarStyle::percentOnly,     MenuBarStyle::combined};
}

// These texts are the stored form as well as readable wording: rewording one makes choices saved
// with the old text read back as nullopt.
QString rawValue(MenuBarStyle style) {
    switch (style) {
        case MenuBarStyle::oneTool: return QStringLiteral("One tool (scroll to switch)");
        case MenuBarStyle::ringsAndPercent: return QStringLiteral("Rings + %");
        case MenuBarStyle::activity: return QStringLiteral("Activity rings");
        case MenuBarStyle::ringsOnly: return QStringLiteral("Rings only");
        case MenuBarStyle::percentOnly: return QStringLiteral("% only");
        case MenuBarStyle::combined: return QStringLiteral("One ring (highest)");
    }
    return {};
}

std::optional<MenuBarStyle> menuBarStyleFromRaw(const QString& raw) {
    // rawValue is overloaded for several enums, so its bare name could not be deduced as RawOf;
    // the lambda picks the overload.
    return fromRaw(allMenuBarStyles(), [](MenuBarStyle s) { return rawValue(s); }, raw);
}

QList<ToolMetric> allToolMetrics() {
    return {ToolMetric::session, ToolMetric::week, ToolMetric::both};
}

QString rawValue(ToolMetric metric) {
    switch (metric) {
        // The raw text need not resemble the enumerator: week is stored as "Weekly", and "week"
        // would match nothing.
        case ToolMetric::session: return QStringLiteral("Session");
        case ToolMetric::week: return QStringLiteral("Weekly");
        case ToolMetric::both: return QStringLiteral("Both");
    }
    return {};
}

std::optional<ToolMetric> toolMetricFromRaw(const QString& raw) {
    return fromRaw(allToolMetrics(), [](ToolMetric m) { return rawValue(m); }, raw);
}

QList<ClaudeSource> allClaudeSources() {
    return {ClaudeSource::website, ClaudeSource::claudeCode, ClaudeSource::automatic};
}

QString rawValue(ClaudeSource source) {
    switch (source) {
        // Built from the site label, giving "claude.ai website", so a change to that label also
        // changes the stored value.
        case ClaudeSource::website: return SiteLabels::claude + QStringLiteral(" website");
        case ClaudeSource::claudeCode: return QStringLiteral("Claude Code");
        case ClaudeSource::automatic: return QStringLiteral("Automatic");
    }
    return {};
}

std::optional<ClaudeSource> claudeSourceFromRaw(const QString& raw) {
    return fromRaw(allClaudeSources(), [](ClaudeSource s) { return rawValue(s); }, raw);
}

QList<RefreshSpeed> allRefreshSpeeds() {
    return {RefreshSpeed::fast, RefreshSpeed::balanced, RefreshSpeed::saver};
}

// These numbers are both the interval and the stored value, so changing one orphans saved choices.
int seconds(RefreshSpeed speed) {
    switch (speed) {
        case RefreshSpeed::fast: return 60;
        case RefreshSpeed::balanced: return 300;
        case RefreshSpeed::saver: return 900;
    }
    return 60;
}

// The wording repeats the intervals of seconds() by hand (300 / 60 = 5 minutes), so the two must
// change together.
QString label(RefreshSpeed speed) {
    switch (speed) {
        case RefreshSpeed::fast: return QStringLiteral("Fast (every minute)");
        case RefreshSpeed::balanced: return QStringLiteral("Balanced (every 5 minutes)");
        case RefreshSpeed::saver: return QStringLiteral("Battery saver (every 15 minutes)");
    }
    return {};
}

// Matches exactly and does not round: 300 gives balanced, 120 gives nothing. The comparison is
// done in 64 bits, so 4294967356 (2^32 + 60) is not cut down to 60 and taken for fast.
std::optional<RefreshSpeed> refreshSpeedFromSeconds(qint64 value) {
    for (RefreshSpeed speed : allRefreshSpeeds()) {
        if (seconds(speed) == value) {
            return speed;
        }
    }
    return std::nullopt;
}

QList<AppAppearance> allAppearances() {
    return {AppAppearance::system, AppAppearance::light, AppAppearance::dark};
}

QString rawValue(AppAppearance appearance) {
    switch (appearance) {
        case AppAppearance::system: return QStringLiteral("System");
        case AppAppearance::light: return QStringLiteral("Light");
        case AppAppearance::dark: return QStringLiteral("Dark");
    }
    return {};
}

std::optional<AppAppearance> appearanceFromRaw(const QString& raw) {
    return fromRaw(allAppearances(), [](AppAppearance a) { return rawValue(a); }, raw);
}

QList<ToolSource> allToolSources() {
    return {ToolSource::website, ToolSource::local, ToolSource::automatic};
}

QString rawValue(ToolSource source) {
    switch (source) {
        case ToolSource::website: return QStringLiteral("Website");
        case ToolSource::local: return QStringLiteral("App on this Mac");
        // ClaudeSource stores the same "Automatic", so a raw text alone does not tell which enum
        // it belongs to.
        case ToolSource::automatic: return QStringLiteral("Automatic");
    }
    return {};
}

std::optional<ToolSource> toolSourceFromRaw(const QString& raw) {
    return fromRaw(allToolSources(), [](ToolSource s) { return rawValue(s); }, raw);
}

}  // namespace SettingsEnums

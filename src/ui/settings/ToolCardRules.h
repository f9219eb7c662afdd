#pragma once

#include "model/ProviderReport.h"
#include "model/ToolInfo.h"
#include "ui/settings/ConnectionState.h"

#include <QString>

#include <optional>

class UsageStore;

// What a tool card reads from the store and the settings each time it is drawn, gathered in one
// value so the card's rules below are plain functions.
struct ToolCardFacts {
    ToolInfo tool;
    std::optional<ProviderReport> report;
    bool paused = false;
    bool claudeNeedsLogin = false;
    std::optional<QString> claudeVia;
    // For the tools other than Claude: the store's via text and its needs-login flag.
    std::optional<QString> via;
    bool needsLogin = false;
    // For Antigravity: the reader's stored via text and whether it is installed.
    std::optional<QString> antigravityVia;
    bool antigravityInstalled = false;
    // The card's own: the user resumed the tool there and the read that follows has not ended.
    // Until it has, the tool has no numbers and would look not connected, though nothing says so.
    bool resuming = false;

    static ToolCardFacts read(const UsageStore& store, const ToolInfo& tool);

    bool hasNumbers() const { return report && !report->limits.isEmpty(); }
};

// The card's rules: its connection state, status line, whether it offers details and its
// header button.
namespace ToolCardRules {

ConnectionState connectionState(const ToolCardFacts& facts);
// What the card's pill shows: `paused` for a paused tool (pausing empties its bars, which is no
// reason to call it not connected), otherwise the connection state.
ConnectionState pillState(const ToolCardFacts& facts);
// The status line under the name; nothing when the card shows none.
std::optional<QString> statusText(const ToolCardFacts& facts);
bool hasDetails(const ToolCardFacts& facts);
// Whether the details offer "Pause checking": for a tool that is read, paused or being resumed.
bool offersPause(const ToolCardFacts& facts);

struct Action {
    enum class Kind { none, logIn, logOut, antigravity };
    Kind kind = Kind::none;
    QString help;
    friend bool operator==(const Action&, const Action&) = default;
};
Action actionButton(const ToolCardFacts& facts);

}  // namespace ToolCardRules

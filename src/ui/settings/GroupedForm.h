#pragma once

#include "ui/settings/GroupedSection.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;

// A settings page laid out as a grouped form: sections one under another in a vertical scroll
// area, 20 apart, kept at the top.
class GroupedForm : public QWidget {
    Q_OBJECT
public:
    explicit GroupedForm(QWidget* parent = nullptr);

    GroupedSection* addSection(const QString& header = {});
    void addSection(GroupedSection* section);

private:
    QVBoxLayout* column_;
};

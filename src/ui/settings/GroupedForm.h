#pragma once

#include "ui/settings/GroupedSection.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;

// A settings page laid out as a grouped form: sections one under another in a vertical scroll
// area, 20 apart, kept at the top.
//
// Tab goes through a page's controls in the order they were made: make each one once its section
// is there, after the controls above it, and not ahead of the form (a constructor's member
// initialisers) where it would come before them, and before the area's own stop.
class GroupedForm : public QWidget {
    Q_OBJECT
public:
    explicit GroupedForm(QWidget* parent = nullptr);

    GroupedSection* addSection(const QString& header = {});
    void addSection(GroupedSection* section);

private:
    QVBoxLayout* column_;
};

#pragma once

#include <QObject>

// The tools' favicons for the widgets. Created at start-up; loading cached icons and fetching
// missing ones is not built yet, so it holds none.
class IconCache : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

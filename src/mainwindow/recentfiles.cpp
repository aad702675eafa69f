#include "mainwindow/recentfiles.h"

#include <QSettings>

namespace sorvane {

namespace {
constexpr const char* settingsKey = "recentFiles";
}

QStringList RecentFiles::files() const
{
    QStringList list = QSettings().value(QString::fromLatin1(settingsKey)).toStringList();
    if (list.size() > maxFiles)
        list.erase(list.begin() + maxFiles, list.end());
    return list;
}

void RecentFiles::add(const QString& path)
{
    QStringList list = files();
    list.removeAll(path);
    list.prepend(path);
    store(list);
}

void RecentFiles::remove(const QString& path)
{
    QStringList list = files();
    list.removeAll(path);
    store(list);
}

void RecentFiles::store(const QStringList& files)
{
    QSettings().setValue(QString::fromLatin1(settingsKey), files.mid(0, maxFiles));
}

}  // namespace sorvane

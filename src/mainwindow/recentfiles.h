#pragma once
// The files opened last, newest first, kept in the user's settings so that
// File > Open Recent offers them in the next session too.

#include <QString>
#include <QStringList>

namespace sorvane {

class RecentFiles {
public:
    static constexpr int maxFiles = 8;

    QStringList files() const;
    // To the front of the list; an earlier entry of the same file goes.
    void add(const QString& path);
    void remove(const QString& path);
    void clear();

private:
    void store(const QStringList& files);
};

}  // namespace sorvane

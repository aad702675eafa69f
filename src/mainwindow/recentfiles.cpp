#include "mainwindow/recentfiles.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QThreadPool>

#include <optional>

namespace sorvane {

namespace {

constexpr const char* settingsKey = "recentFiles";

// Writing the settings file waits for the disk: a lock file and the new file are
// both synced, 15-35 ms here, and a file named on the command line is added
// before the window is first drawn. So the list is written on a worker thread,
// newest list last, while the program goes on; until a list is on disk it is
// answered from memory. The application waits for the worker before it ends
// (QCoreApplication waits for its thread pool), so no list is lost.
class ListWriter {
public:
    static ListWriter& instance()
    {
        static ListWriter writer;
        return writer;
    }

    // The list waiting to be written, if any.
    std::optional<QStringList> waiting()
    {
        const QMutexLocker lock(&mutex_);
        return waiting_;
    }

    void write(const QStringList& files)
    {
        const QMutexLocker lock(&mutex_);
        waiting_ = files;
        // The names are read here: the worker may run while the application ends.
        organization_ = QCoreApplication::organizationName();
        application_ = QCoreApplication::applicationName();
        if (!working_) {
            working_ = true;
            QThreadPool::globalInstance()->start([this] { work(); });
        }
    }

private:
    void work()
    {
        QMutexLocker lock(&mutex_);
        while (waiting_) {
            const QStringList files = *waiting_;
            const QString organization = organization_;
            const QString application = application_;
            lock.unlock();
            QSettings(organization, application).setValue(QString::fromLatin1(settingsKey), files);
            lock.relock();
            if (waiting_ == files)
                waiting_.reset();
        }
        working_ = false;
    }

    QMutex mutex_;
    std::optional<QStringList> waiting_;
    QString organization_;
    QString application_;
    bool working_ = false;
};

}  // namespace

QStringList RecentFiles::files() const
{
    std::optional<QStringList> waiting = ListWriter::instance().waiting();
    QStringList list = waiting ? *waiting : QSettings().value(QString::fromLatin1(settingsKey)).toStringList();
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

void RecentFiles::clear() { store({}); }

void RecentFiles::store(const QStringList& files)
{
    // Opening the file that heads the list already leaves the list as it was:
    // nothing to write.
    const QStringList kept = files.mid(0, maxFiles);
    if (kept != this->files())
        ListWriter::instance().write(kept);
}

}  // namespace sorvane

#pragma once
// A temporary folder for the widget tests, with the calls of QTemporaryDir they
// use. It is removed with everything in it when it goes, also when a test failed,
// and also files whose names are not text: QTemporaryDir leaves those behind.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "support/biosbuilder.h"

namespace sorvane::test {

class TestFolder {
public:
    QString path() const { return QFile::decodeName(QByteArray::fromStdString(dir_.path().string())); }
    QString filePath(const QString& name) const { return path() + QLatin1Char('/') + name; }
    // A file of that name in the folder holding the bytes; its path.
    QString writeFile(const QString& name, const Bytes& bytes) const
    {
        const QString file = filePath(name);
        spit(QFile::encodeName(file).toStdString(), bytes);
        return file;
    }

private:
    TempDir dir_;
};

}  // namespace sorvane::test

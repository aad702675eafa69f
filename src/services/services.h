#pragma once
// Everything that would block or leave the process goes through these, so that
// tests can answer in place of the user.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string_view>

#include "image/messages.h"

class QWidget;

namespace sorvane {

struct FileChoice {
    QString path;     // full path
    int filterIndex;  // 1-based index of the filter selected when the dialog closed
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // `title` is the dialog's caption; `filters` are Qt name filters; `filterIndex`
    // (1-based) is selected at start.
    virtual std::optional<FileChoice> openFile(QWidget* parent, const QString& title, const QString& dir,
                                               const QStringList& filters, int filterIndex) = 0;
    virtual std::optional<FileChoice> saveFile(QWidget* parent, const QString& title, const QString& dir,
                                               const QStringList& filters, int filterIndex) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    // The plain text the clipboard holds; empty when it holds none.
    virtual QString text() const = 0;
    // The same as UTF-8 bytes. The system's clipboard takes and gives the bytes as
    // they are, so that a large text is never held as a QString as well.
    virtual void setUtf8(QByteArray text) { setText(QString::fromUtf8(text)); }
    virtual QByteArray utf8() const { return text().toUtf8(); }
};

class Shell {
public:
    virtual ~Shell() = default;
    // Hands the address to the desktop's program for it (a web browser, a mail
    // program); false when no program could be started for it.
    virtual bool openUrl(const QUrl& url) = 0;
};

// What the user answers to "Save changes to NAME?".
enum class SaveAnswer { Save, Discard, Cancel };

// Questions that wait for the user's answer.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual SaveAnswer askSaveChanges(QWidget* parent, const QString& question) = 0;
    // A line of text; nullopt when the user cancels.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label) = 0;
    // A question answered with one of `answers` (button texts, each with its
    // mnemonic: "&Replace"): the first one is the default, the last one the cautious
    // answer (Cancel) that Escape and closing the box give. The index of the answer.
    virtual int choose(QWidget* parent, const QString& question, const QStringList& answers) = 0;
    // The same where going on could cost the user's card or replace a file: the
    // last, cautious answer is also the default, so Enter gives it as Escape does.
    virtual int chooseCautiously(QWidget* parent, const QString& question, const QStringList& answers) = 0;
    // One of `items` picked from a list (the first one selected at first); its
    // index, nullopt when the user cancels.
    virtual std::optional<int> chooseItem(QWidget* parent, const QString& title, const QString& label,
                                          const QStringList& items) = 0;
};

// The set handed to every window.
struct Services {
    Messages& messages;
    FileDialogs& dialogs;
    Clipboard& clipboard;
    Shell& shell;
    Prompts& prompts;
};

// The real ones: message boxes, Qt's file dialogs, the system clipboard, the desktop.
class QtMessages : public Messages {
public:
    void show(const std::string& text) override;
};

class QtFileDialogs : public FileDialogs {
public:
    std::optional<FileChoice> openFile(QWidget* parent, const QString& title, const QString& dir,
                                       const QStringList& filters, int filterIndex) override;
    std::optional<FileChoice> saveFile(QWidget* parent, const QString& title, const QString& dir,
                                       const QStringList& filters, int filterIndex) override;
};

class QtClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
    void setUtf8(QByteArray text) override;
    QByteArray utf8() const override;
};

class QtShell : public Shell {
public:
    bool openUrl(const QUrl& url) override;
};

class QtPrompts : public Prompts {
public:
    SaveAnswer askSaveChanges(QWidget* parent, const QString& question) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label) override;
    int choose(QWidget* parent, const QString& question, const QStringList& answers) override;
    int chooseCautiously(QWidget* parent, const QString& question, const QStringList& answers) override;
    std::optional<int> chooseItem(QWidget* parent, const QString& title, const QString& label,
                                  const QStringList& items) override;
};

// Image text (and the program's own tables) is one character per byte; this
// converts without loss.
QString fromImageText(std::string_view text);

}  // namespace sorvane

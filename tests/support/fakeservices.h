#pragma once
// Services that answer in place of the user and record what was shown.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "services/services.h"
#include "support/recordingmessages.h"

namespace sorvane::test {

class FakeDialogs : public FileDialogs {
public:
    struct Call {
        QString dir;
        QStringList filters;
        int filterIndex;
        QString title;
    };

    std::optional<FileChoice> openFile(QWidget*, const QString& title, const QString& dir,
                                       const QStringList& filters, int filterIndex) override
    {
        openCalls.push_back({dir, filters, filterIndex, title});
        return next(openAnswers);
    }
    std::optional<FileChoice> saveFile(QWidget*, const QString& title, const QString& dir,
                                       const QStringList& filters, int filterIndex) override
    {
        saveCalls.push_back({dir, filters, filterIndex, title});
        return next(saveAnswers);
    }

    std::deque<FileChoice> openAnswers;
    std::deque<FileChoice> saveAnswers;
    std::vector<Call> openCalls;
    std::vector<Call> saveCalls;

private:
    // No answer left, or an answer without a path: the user cancels.
    static std::optional<FileChoice> next(std::deque<FileChoice>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        FileChoice answer = answers.front();
        answers.pop_front();
        if (answer.path.isEmpty())
            return std::nullopt;
        return answer;
    }
};

class FakeClipboard : public Clipboard {
public:
    void setText(const QString& t) override { held = t; }
    QString text() const override { return held; }
    QString held;
};

class FakeShell : public Shell {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.push_back(url);
        return opens;
    }
    std::vector<QUrl> opened;
    bool opens = true;  // false: no program on the desktop takes an address
};

// Answers questions from queues; with no answer left the user cancels.
class FakePrompts : public Prompts {
public:
    SaveAnswer askSaveChanges(QWidget*, const QString& question) override
    {
        questions.push_back(question);
        return take(saveAnswers).value_or(SaveAnswer::Cancel);
    }
    std::optional<QString> askText(QWidget*, const QString& title, const QString&) override
    {
        questions.push_back(title);
        return take(textAnswers);
    }

    // The answer's index; with none left the box is closed: the last, cautious answer.
    int choose(QWidget*, const QString& question, const QStringList& answers) override
    {
        questions.push_back(question);
        offered.push_back(answers);
        return take(choices).value_or(static_cast<int>(answers.size()) - 1);
    }
    // Answered as choose; what was offered is kept too.
    int chooseCautiously(QWidget* parent, const QString& question, const QStringList& answers) override
    {
        cautiousAnswers.push_back(answers);
        return choose(parent, question, answers);
    }

    // The list offered and the label above it; with no answer left the user cancels.
    std::optional<int> chooseItem(QWidget*, const QString&, const QString& label, const QStringList& items) override
    {
        questions.push_back(label);
        itemLists.push_back(items);
        return take(itemChoices);
    }

    std::deque<SaveAnswer> saveAnswers;
    std::deque<QString> textAnswers;
    std::deque<int> choices;
    std::deque<int> itemChoices;
    std::vector<QStringList> itemLists;
    std::vector<QString> questions;
    std::vector<QStringList> cautiousAnswers;  // the answers of each cautious question, the last one the default
    std::vector<QStringList> offered;          // the answers of every question asked with buttons

private:
    template <class T>
    static std::optional<T> take(std::deque<T>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct FakeServices {
    RecordingMessages messages;
    FakeDialogs dialogs;
    FakeClipboard clipboard;
    FakeShell shell;
    FakePrompts prompts;
    Services services{messages, dialogs, clipboard, shell, prompts};
};

}  // namespace sorvane::test

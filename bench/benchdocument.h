#pragma once

// What the benchmarks share: a document made as a main window's is, the memory figures of
// /proc/self/status, and the generated document of 100,000 themes (plain and
// rich texts, marks and links, four levels deep, or all as siblings) that the
// same fixed numbers build in every run.

#include "headless.h"
#include "myregistry.h"
#include "settings.h"
#include "quilldata.h"
#include "quillitem.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <QPointer>

#include <memory>
#include <vector>

namespace Bench {

const int themeCount = 100000;
// 10 x 10 x 10 x 100: the balanced tree.
const int branching[] = {10, 10, 10, 100};
const int markEvery = 97;
const int linkEvery = 101;
const int richEvery = 3;

// A document as a main window has it: the window the document sees, the
// window's settings, and the document made with both.
struct WindowDocument
{
    WindowDocument()
        : document(std::make_unique<QuillData>(&window, nullptr, &settings))
    {
    }
    ~WindowDocument()
    {
        // The companion outlives a window's document; here it goes with it.
        QPointer<QuillData> companion = document->companion();
        document->clearAll();
        document.reset();
        delete companion.data();
    }
    WindowDocument(const WindowDocument &) = delete;
    WindowDocument &operator=(const WindowDocument &) = delete;

    Headless::Window window;
    Settings settings;
    std::unique_ptr<QuillData> document;
};

// A run without the user: every box closed, the application silent, the
// document's questions cancelled and the settings the factory ones, out of
// the user's storage. Made after the application object.
struct QuietRun
{
    QuietRun()
    {
        setMessagePresenter(&boxes);
        setApplicationServices(&services);
        Headless::cancelDocumentQuestions();
        presetSettingsStorage(StorageMode::NoSettings);
    }

    Headless::ClosedBoxes boxes;
    Headless::SilentApplication services;
};

// The kB figure of one line of /proc/self/status.
inline long statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Peak memory of one step: the high-water mark is reset before it and read after it.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        m_before = statusKb("VmRSS");
    }
    // The growth above the memory in use before the step, in MB.
    double growthMb() const { return (statusKb("VmHWM") - m_before) / 1024.0; }

private:
    long m_before = 0;
};

// A fixed sequence of pseudo-random numbers: every run writes the same file.
class Numbers
{
public:
    unsigned next(unsigned range)
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 8) % range;
    }

private:
    unsigned m_state = 20240601u;
};

const char *const words[] = {"note",  "idea",  "list", "#tag", "plan",   "draft", "\u0437\u0430\u043c\u0435\u0442\u043a\u0430",
                             "today", "table", "link", "more", "&#38;", "x<y",  "\u65e5\u672c",
                             "done",  "later"};

inline QString wordsText(Numbers &numbers, int count, const QString &separator)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += (i % 12 == 0) ? separator : QStringLiteral(" ");
        text += QString::fromUtf8(words[numbers.next(sizeof(words) / sizeof(words[0]))]);
    }
    return text;
}

inline QString plainText(Numbers &numbers)
{
    return wordsText(numbers, 32 + int(numbers.next(70)), QStringLiteral("\n"));
}

inline QString richText(Numbers &numbers)
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<html><head><meta name=\"qrichtext\" "
                          "content=\"1\" /></head><body style=\"font-size:10pt;\">\n<p style=\"margin:0px;\">")
           + wordsText(numbers, 32 + int(numbers.next(50)), QStringLiteral("</p>\n<p style=\"margin:0px;\"><b>"))
           + QStringLiteral("</b></p></body></html>");
}

// Builds the themes below the parent: balanced by the branching, or all as siblings.
class Generator
{
public:
    explicit Generator(QuillData &document)
        : m_doc(document)
    {
    }

    void balanced(QuillItem *parent, int level)
    {
        for (int i = 0; i < branching[level]; ++i) {
            const bool leaf = level + 1 == int(sizeof(branching) / sizeof(branching[0]));
            QuillItem *theme = make(parent, leaf);
            if (!leaf)
                balanced(theme, level + 1);
        }
    }

    void flat(QuillItem *parent)
    {
        for (int i = 0; i < themeCount; ++i)
            make(parent, true);
    }

private:
    // Only leaves are marks and links: a link holds no themes of its own, and one
    // inside its own mark's branch would hold itself.
    QuillItem *make(QuillItem *parent, bool leaf)
    {
        const int index = m_made++;
        const QString name = QStringLiteral("Theme %1 #%2").arg(index).arg(m_numbers.next(1000));
        const bool link = leaf && index % linkEvery == linkEvery - 1 && !m_marks.empty();
        const bool rich = !link && index % richEvery == 0;
        QuillItem *theme =
            m_doc.createTopChild(parent, name, link ? QString() : (rich ? richText(m_numbers) : plainText(m_numbers)));
        if (rich)
            m_doc.setThemeTypeRaw(theme, TextRich);
        if (link) {
            QuillItem *mark = m_marks[m_numbers.next(unsigned(m_marks.size()))];
            m_doc.setMarkLinkId(theme, m_doc.storage().insert(theme, nullptr, -mark->getMarkLinkId()));
        } else if (leaf && index % markEvery == 0) {
            m_doc.setMarkLinkId(theme, m_doc.storage().insert(theme, nullptr, 0));
            m_marks.push_back(theme);
        }
        return theme;
    }

    QuillData &m_doc;
    Numbers m_numbers;
    std::vector<QuillItem *> m_marks;
    int m_made = 0;
};

inline int countThemes(QuillItem *root)
{
    int count = 0;
    for (QuillItem *theme = root; theme; theme = theme->nextInBranch(root))
        ++count;
    return count;
}

} // namespace Bench

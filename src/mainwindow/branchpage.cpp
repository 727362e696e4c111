#include "branchpage.h"

#include "datafileformat.h"

#include <QTextStream>

namespace {

const int wholeBranchFlags = WriteBranch | WriteHtml | WriteWithoutTree;

// Puts the document's serialising flag back as it was, however the write ends.
class SerialisingScope
{
public:
    explicit SerialisingScope(BranchPageSource &source)
        : m_source(source)
        , m_was(source.isSerialising())
    {
        m_source.setSerialising(true);
    }
    ~SerialisingScope() { m_source.setSerialising(m_was); }
    SerialisingScope(const SerialisingScope &) = delete;
    SerialisingScope &operator=(const SerialisingScope &) = delete;

private:
    BranchPageSource &m_source;
    bool m_was;
};

} // namespace

BranchPageSource::~BranchPageSource() = default;

WholeBranchDisplay::~WholeBranchDisplay() = default;

QString writtenPage(BranchPageSource &source, int flags, const QString &codecName)
{
    QString page;
    {
        const SerialisingScope serialising(source);
        QTextStream stream(&page, QIODevice::WriteOnly | QIODevice::Text);
        source.writeDocument(stream, flags, codecName);
        stream.flush();
    }
    // Only a doubled "#" is undone: a page of HTML holds the theme's own "##".
    if (doublesHashSigns(flags))
        unescapeHashSigns(page);
    return page;
}

QString wholeBranchText(BranchPageSource &source, const QString &codecName, int extraFlags)
{
    return writtenPage(source, wholeBranchFlags | extraFlags, codecName);
}

void showWholeBranch(BranchPageSource &source, WholeBranchDisplay &display)
{
    display.setWholeBranchShown(true);
    // The old page goes first: the write can take a while on a big branch.
    display.showBranchPage(QString());
    display.showBranchPage(wholeBranchText(source, QString(), 0));
    display.setPageScrollPosition(display.currentThemeScrollPosition());
}

void viewWholeBranch(BranchPageSource &source, WholeBranchDisplay &display)
{
    source.storeEditedText();
    showWholeBranch(source, display);
}

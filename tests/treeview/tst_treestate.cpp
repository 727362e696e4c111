/*
 * Checks that a tree view can describe its state in a RecentFileRecord and take that state back. A
 * position path holds one child index per level, each followed by a slash; getPositionPath writes
 * it from a row and findItemByPositionPath walks it down from the root row. applyRecentFileRecord
 * combines that walk with a comparison of the file's modification time and the record's time
 * before it moves the current theme and stores the text positions. The tests run on one document
 * shape, built afresh for each case, and several end with checkRows to see that the rows still
 * agree with the document.
 */
#include "qmrtest.h"

#include "treeviewtesthelpers.h"

#include "settingid.h"
#include "settings.h"

#include <QFile>

using namespace TreeTest;

namespace {

// Root: Trash, A(a0, a1(b0, b1)), B, C(c0), L (a link to A), Secret (encrypted).
struct StateFixture : TreeFixture
{
    // The view is held back with false and made last, so it is built over the finished document.
    // The password must be queued before the encrypt command, which asks for it. Forgetting it
    // afterwards leaves Secret closed, and the path cases starting with 5 depend on that.
    StateFixture()
        : TreeFixture(false)
    {
        DocTest::buildShape(doc, doc.root(), QStringLiteral("A(a0,a1(b0,b1)),B,C(c0),L,Secret(s0)"));
        DocTest::registerAs(doc, find("A"), 1);
        DocTest::registerAs(doc, find("L"), -1);
        passwords.answers.enqueue(QStringLiteral("pw"));
        doc.menuEncryptDecriptCurrent(find("Secret"));
        doc.menuForgetPassword();
        makeView();
    }

    // The document written to a file whose time is set.
    QString writeFile(const QDateTime &modified)
    {
        // The time is set after saving, because writing the file would change it again. An empty
        // result means that the file could not be opened or its time not set, so callers check for
        // it.
        const QString path = QmrTest::env().tempPath(QStringLiteral("state.qmr"));
        QFile::remove(path);
        view->saveDataToFile(path, 0);
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(modified, QFileDevice::FileModificationTime))
            return QString();
        return path;
    }

    Passwords passwords;
};

// Seconds are zero, so file ages can be read directly against the minute: 40 seconds later is
// still 10:30, while 61 seconds later is 10:31:01.
const QDateTime recordTime(QDate(2024, 3, 5), QTime(10, 30));

} // namespace

class TestTreeState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QuillItem *>();
        qRegisterMetaType<QuillItem::Columns>();
        pinLook();
    }
    void init() { QmrTest::env().clearRecords(); }

    void positionPaths_data();
    void positionPaths();
    void positionPathThroughALinkRow();
    void recordOfTheView();
    void recordIsApplied_data();
    void recordIsApplied();
    void nullRecordAppliesNothing();
    void viewWithoutSettingsAppliesNothing();
    void documentAsksToOpenAndClose();
};

void TestTreeState::positionPaths_data()
{
    // Indexes count from 0 and Trash takes 0 at the top level, so A is 1 and Secret is 5. "1/1/1/"
    // goes to A, then to its second child a1, then to b1. In the theme column "-" means that no
    // row may be found, and an empty name means the root.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("theme");
    QTest::newRow("empty: the root") << "" << "";
    QTest::newRow("top level") << "1/" << "A";
    QTest::newRow("three levels") << "1/1/1/" << "b1";
    QTest::newRow("without the last slash") << "1/1/1" << "b1";
    QTest::newRow("first child of the fourth") << "3/0/" << "c0";
    QTest::newRow("past the last top-level theme") << "9/" << "-";
    QTest::newRow("past the last child") << "1/5/" << "-";
    QTest::newRow("into a leaf") << "2/0/" << "-";
    QTest::newRow("no number") << "x/" << "-";
    QTest::newRow("negative") << "-1/" << "-";
    QTest::newRow("empty step") << "1//" << "-";
    QTest::newRow("blank in the number") << " 1/" << "-";
    // Secret is a visible top-level theme, yet a path ending on it must fail just like a path into
    // it.
    QTest::newRow("the encrypted root") << "5/" << "-";
    QTest::newRow("into the encrypted branch") << "5/0/" << "-";
}

void TestTreeState::positionPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, theme);
    StateFixture f;
    ColorLinkListViewItem *row = f.view->findItemByPositionPath(path, f.view->rootItem());
    if (theme == QLatin1String("-")) {
        QCOMPARE(row, nullptr);
        return;
    }
    QVERIFY(row);
    QCOMPARE(row->quillItem(), theme.isEmpty() ? f.doc.root() : f.find(theme));
    // A path is accepted without its last slash but is always written with one, so "1/1/1" has to
    // come back as "1/1/1/". The root's path stays empty.
    QString normal = path;
    if (!normal.isEmpty() && !normal.endsWith(QLatin1Char('/')))
        normal += QLatin1Char('/');
    QCOMPARE(f.view->getPositionPath(row), normal);
    QCOMPARE(checkRows(*f.view), QString());
}

void TestTreeState::positionPathThroughALinkRow()
{
    StateFixture f;
    ColorLinkListViewItem *linkRow = f.view->rowOf(f.find("L"));
    // Expanding the link shows the children of A below L, so the row of a1 has L as its parent and
    // its path starts with 4, not with 1. b1 has no row yet at this point; the lookup of "4/1/1/"
    // must still reach it.
    linkRow->setExpanded(true);
    ColorLinkListViewItem *row = f.view->rowOf(f.find("b1"));
    ColorLinkListViewItem *a1 = f.view->rowOf(f.find("a1"));
    QVERIFY(!row);
    QVERIFY(a1);
    QCOMPARE(a1->parentItem(), linkRow);
    QCOMPARE(f.view->getPositionPath(a1), QStringLiteral("4/1/"));
    QCOMPARE(f.view->findItemByPositionPath(QStringLiteral("4/1/1/"), f.view->rootItem())->quillItem(), f.find("b1"));
    QCOMPARE(checkRows(*f.view), QString());
}

void TestTreeState::recordOfTheView()
{
    StateFixture f;
    f.settings.setIValue(sidAutoWrapMainText, 0);
    QuillItem *b1 = f.find("b1");
    f.doc.setDescriptionPosition(b1, 42);
    f.doc.setScrollDescriptionPosition(b1, 7);
    // b1 lies three levels deep and may have no row yet, so validateItem is told to make one
    // before it becomes current.
    QVERIFY(f.view->setCurrentItem(f.view->validateItem(b1, LinkListView::MakeRow)));
    // Taken before the call, so the record's time can be held between two clock readings. One
    // second of slack covers a time stored with less precision.
    const QDateTime before = QDateTime::currentDateTime();
    const RecentFileRecord record = f.view->getRecentFileRecord();
    QCOMPARE(record.CurrentThemePath, QStringLiteral("1/1/1/"));
    QCOMPARE(record.DescriptionPosition, 42);
    QCOMPARE(record.ScrollDescriptionPosition, 7);
    QCOMPARE(record.WrapMainText, 0);
    QVERIFY(record.DateTime >= before.addSecs(-1) && record.DateTime <= QDateTime::currentDateTime());
    // The window's part keeps its defaults.
    QVERIFY(record.FilePath.isEmpty());
    QCOMPARE(record.width, -1);
    QCOMPARE(record.x, -1);
    QCOMPARE(record.treeWidth, 100);
}

void TestTreeState::recordIsApplied_data()
{
    // fileAge is the file's modification time minus the record's time in seconds, so a negative
    // value means an older file. An empty current means that the root is expected. The last case
    // is restored although the current theme does not move: an empty path names the root, which
    // then receives the positions.
    QTest::addColumn<int>("fileAge");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("restored");
    QTest::newRow("file older than the record") << -3600 << "1/1/1/" << "b1" << true;
    QTest::newRow("saved in the record's minute") << 40 << "1/1/1/" << "b1" << true;
    QTest::newRow("changed the minute after") << 61 << "1/1/1/" << "" << false;
    QTest::newRow("changed an hour later") << 3600 << "1/1/1/" << "" << false;
    QTest::newRow("path to a theme that is gone") << -3600 << "9/" << "" << false;
    QTest::newRow("path into the encrypted branch") << -3600 << "5/0/" << "" << false;
    QTest::newRow("the root itself") << -3600 << "" << "" << true;
}

void TestTreeState::recordIsApplied()
{
    QFETCH(int, fileAge);
    QFETCH(QString, path);
    QFETCH(QString, current);
    QFETCH(bool, restored);
    StateFixture f;
    QuillItem *root = f.doc.root();
    // The root gets positions that differ from the recorded 42 and 7, so a refused record shows up
    // as 3 and 4 left untouched.
    f.doc.setDescriptionPosition(root, 3);
    f.doc.setScrollDescriptionPosition(root, 4);
    RecentFileRecord record;
    record.FilePath = f.writeFile(recordTime.addSecs(fileAge));
    QVERIFY(!record.FilePath.isEmpty());
    record.DateTime = recordTime;
    record.CurrentThemePath = path;
    record.DescriptionPosition = 42;
    record.ScrollDescriptionPosition = 7;
    record.WrapMainText = 0;
    // Created after the positions are set, so that only updates sent while the record is applied
    // are counted.
    QSignalSpy updates(&f.doc, &QuillData::internalUpdateTheme);
    f.view->applyRecentFileRecord(&record);
    QuillItem *expected = current.isEmpty() ? root : f.find(current);
    QCOMPARE(f.view->currentTheme(), expected);
    // Date and wrapping are taken over in every case, including those where the theme is not
    // restored.
    QCOMPARE(f.settings.sValue(sidAutoDateTime), QStringLiteral("2024.03.05_10.30.00"));
    QCOMPARE(f.settings.iValue(sidAutoWrapMainText), 0);
    // The positions belong to the recorded theme: stored only when it was found again.
    QCOMPARE(f.doc.getDescriptionPosition(expected), restored ? 42 : 3);
    QCOMPARE(f.doc.getScrollDescriptionPosition(expected), restored ? 7 : 4);
    QCOMPARE(updates.count(), restored ? 1 : 0);
    if (restored)
        QCOMPARE(updates.first().first().value<QuillItem *>(), expected);
    QCOMPARE(checkRows(*f.view), QString());
}

void TestTreeState::nullRecordAppliesNothing()
{
    StateFixture f;
    f.settings.setIValue(sidAutoWrapMainText, 1);
    const QString time = f.settings.sValue(sidAutoDateTime);
    f.view->applyRecentFileRecord(nullptr);
    QCOMPARE(f.settings.sValue(sidAutoDateTime), time);
    QCOMPARE(f.settings.iValue(sidAutoWrapMainText), 1);
    QCOMPARE(f.view->currentTheme(), f.doc.root());
}

void TestTreeState::viewWithoutSettingsAppliesNothing()
{
    StateFixture f;
    // The file is older than the record and "1/" leads to A, so neither the time nor the path
    // gives a reason to refuse. What differs from the restoring cases is the missing settings
    // object, without which wrapping is reported as 1.
    LinkListView bare(nullptr, &f.doc, nullptr, nullptr);
    RecentFileRecord record;
    record.FilePath = f.writeFile(recordTime.addSecs(-3600));
    record.DateTime = recordTime;
    record.CurrentThemePath = QStringLiteral("1/");
    bare.applyRecentFileRecord(&record);
    QCOMPARE(bare.currentTheme(), f.doc.root());
    QCOMPARE(bare.getRecentFileRecord().WrapMainText, 1);
}

void TestTreeState::documentAsksToOpenAndClose()
{
    StateFixture f;
    QuillItem *a1 = f.find("a1");
    emit f.doc.needExpand(a1);
    // Looked up after the signal, since expanding a1 may be what creates its row.
    ColorLinkListViewItem *row = f.view->rowOf(a1);
    QVERIFY(row && row->isExpanded());
    QCOMPARE(rowNames(row), QStringList({"b0", "b1"}));
    emit f.doc.needCollapse(a1);
    QVERIFY(!row->isExpanded());
    QCOMPARE(checkRows(*f.view), QString());
}

QMR_TEST_MAIN(TestTreeState)
#include "tst_treestate.moc"

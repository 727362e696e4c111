/*
 * Checks which numbered icon a tree row shows for its theme and that the row's picture keeps up
 * with the document. Helpers build a theme in a given kind and role, bring its row up to date and
 * read back the stored number, which the data rows compare with the expected one. Other tests look
 * at the pixmaps themselves, which are shared by the rows and compared by cache key to tell the
 * same pixmap from a mere lookalike. The last ones repaint a shown view, since painting is what
 * brings a changed theme or rebuilt pixmaps to the row.
 */
#include "qmrtest.h"

#include "treeviewtesthelpers.h"

#include "themeicons.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>

using namespace TreeTest;
using DocTest::registerAs;

namespace {

enum class Role { Ordinary, Mark, Link };

// A theme of the kind and text in the role; for a link, its mark has them.
// Returns the theme whose row shows the icon.
QuillItem *makeTheme(TreeFixture &f, int kind, const QString &text, Role role)
{
    // The mark gets number 5 and the link -5, which ties them together. The link receives no text
    // or kind of its own, so an icon worked out from the link instead of its mark would come out
    // as a blank one and fail the rows with text.
    QuillItem *theme = f.add(f.doc.root(), QStringLiteral("T"), text);
    f.doc.setThemeTypeRaw(theme, kind);
    if (role == Role::Ordinary)
        return theme;
    registerAs(f.doc, theme, 5);
    if (role == Role::Mark)
        return theme;
    QuillItem *link = f.add(f.doc.root(), QStringLiteral("L"));
    registerAs(f.doc, link, -5);
    return link;
}

int shownType(TreeFixture &f, QuillItem *theme)
{
    // The row is made if needed and its icon updated directly, so the view need not be shown or
    // painted. The -2 for a missing row matches none of the expected numbers and makes the
    // comparison fail.
    ColorLinkListViewItem *row = f.view->validateItem(theme, LinkListView::MakeRow);
    if (!row)
        return -2;
    f.view->updateItemIcon(row);
    return pixmapType(row);
}

} // namespace

class TestThemeIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pinLook(); }
    // QTest calls this before each test and each data row, so the box counts checked below start
    // from zero.
    void init() { QmrTest::env().clearRecords(); }

    void iconByKindBlankAndRole_data();
    void iconByKindBlankAndRole();
    void iconOfTrashAndEncryptedThemes_data();
    void iconOfTrashAndEncryptedThemes();
    void rootRowHasNoIcon();
    void pixmapsAreBuiltFromThePictures();
    void pixmapByKind_data();
    void pixmapByKind();
    void wrongTypeChangesNothing();
    void unchangedIconIsNotSetAgain();
    void paintingFollowsTheDocument();
    void rebuiltPixmapsReachEveryRowOnItsNextPaint();
};

void TestThemeIcons::iconByKindBlankAndRole_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("type");
    const QString full = QStringLiteral("words");
    // Blank: only spaces, no-break spaces, tabs and line feeds.
    const QString blank = QString::fromUtf8(" \t\n\xc2\xa0 ");
    // The expected number is the base of the kind plus the step of the role. A mark of kind html
    // with text gives 24 + 1 = 25, and a link to a blank one gives 33 + 2 = 35. Four kinds, three
    // roles and two texts make 24 rows.
    const struct
    {
        const char *name;
        int kind;
        int base;
        int blankBase;
    } kinds[] = {{"plain", TextPlain, 0, 18}, {"rich", TextRich, 21, 30}, {"html", TextHtml, 24, 33},
                 {"table", TextTable, 27, 36}};
    const struct
    {
        const char *name;
        Role role;
        int step;
    } roles[] = {{"ordinary", Role::Ordinary, 0}, {"mark", Role::Mark, 1}, {"link", Role::Link, 2}};
    for (const auto &kind : kinds) {
        for (const auto &role : roles) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind.name, role.name)))
                << kind.kind << full << int(role.role) << kind.base + role.step;
            // The blank plain group lists its link before its mark.
            const int blankStep = kind.kind == TextPlain && role.step > 0 ? 3 - role.step : role.step;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 blank").arg(kind.name, role.name)))
                << kind.kind << blank << int(role.role) << kind.blankBase + blankStep;
        }
    }
    QTest::newRow("plain empty") << int(TextPlain) << QString() << int(Role::Ordinary) << 18;
    // A single letter is enough to leave the blank group, whatever blanks surround it.
    QTest::newRow("one letter among blanks") << int(TextPlain) << "  x\n" << int(Role::Ordinary) << 0;
}

void TestThemeIcons::iconByKindBlankAndRole()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, role);
    QFETCH(int, type);
    TreeFixture f(false);
    QuillItem *theme = makeTheme(f, kind, text, Role(role));
    f.makeView();
    QCOMPARE(shownType(f, theme), type);
    const QPixmap *pixmap = themePixmap(type);
    QVERIFY(pixmap);
    // Asked for at its own size, the icon hands back the pixmap it was given, so equal cache keys
    // prove that the row uses the shared pixmap and not a copy or a scaled one.
    QCOMPARE(f.view->rowOf(theme)->icon(0).pixmap(pixmap->size()).cacheKey(), pixmap->cacheKey());
}

void TestThemeIcons::iconOfTrashAndEncryptedThemes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("type");
    // The test reads each setup by its words: the first selects the Trash, a closed or an opened
    // branch, and the last adds a mark or a link. Each state has three numbers in the order
    // ordinary, mark, link.
    QTest::newRow("the Trash") << "trash" << 9;
    QTest::newRow("the Trash as a mark") << "trash mark" << 10;
    QTest::newRow("a link to the Trash") << "trash link" << 11;
    QTest::newRow("closed encrypted") << "closed" << 12;
    QTest::newRow("closed encrypted mark") << "closed mark" << 13;
    QTest::newRow("opened encrypted") << "open" << 15;
    QTest::newRow("opened encrypted mark") << "open mark" << 16;
    QTest::newRow("link to a closed encrypted mark") << "closed link" << 14;
    QTest::newRow("link to an opened encrypted mark") << "open link" << 17;
}

void TestThemeIcons::iconOfTrashAndEncryptedThemes()
{
    QFETCH(QString, setup);
    QFETCH(int, type);
    Passwords passwords;
    TreeFixture f(false);
    QuillItem *shown = nullptr;
    if (setup.startsWith(QLatin1String("trash"))) {
        QuillItem *trash = f.doc.trashItem();
        QVERIFY(trash);
        shown = trash;
        // A link needs a mark to point to, so both longer setups give the Trash a number and only
        // the last one adds the link.
        if (setup != QLatin1String("trash"))
            registerAs(f.doc, trash, 3);
        if (setup == QLatin1String("trash link")) {
            shown = f.add(f.doc.root(), QStringLiteral("to the Trash"));
            registerAs(f.doc, shown, -3);
        }
    } else {
        QuillItem *secret = f.add(f.doc.root(), QStringLiteral("Secret"), QStringLiteral("text"));
        f.add(secret, QStringLiteral("inside"));
        shown = secret;
        if (setup.endsWith(QLatin1String("mark")) || setup.endsWith(QLatin1String("link"))) {
            registerAs(f.doc, secret, 4);
            if (setup.endsWith(QLatin1String("link"))) {
                // The link stands under the root, outside the secret, so its row can be shown
                // while the branch is closed.
                shown = f.add(f.doc.root(), QStringLiteral("to the secret"));
                registerAs(f.doc, shown, -4);
            }
        }
        // One password is queued for each call that asks. Encrypting leaves the branch closed, so
        // the "open" setups need a second one to decode it.
        passwords.answers.enqueue(QStringLiteral("pw"));
        f.doc.menuEncryptDecriptCurrent(secret);
        QVERIFY(f.doc.isClosedCodedTheme(secret));
        if (setup.startsWith(QLatin1String("open"))) {
            passwords.answers.enqueue(QStringLiteral("pw"));
            QVERIFY(f.doc.decodeBranch(secret));
            // An opened branch still counts as encrypted, which is why it has icons of its own and
            // does not fall back to those of its kind.
            QVERIFY(f.doc.isCoded(secret));
        }
    }
    f.makeView();
    QCOMPARE(shownType(f, shown), type);
}

void TestThemeIcons::rootRowHasNoIcon()
{
    TreeFixture f;
    f.view->updateItemIcon(f.view->rootItem());
    QCOMPARE(pixmapType(f.view->rootItem()), noThemeIcon);
    QVERIFY(f.view->rootItem()->icon(0).isNull());
}

void TestThemeIcons::pixmapsAreBuiltFromThePictures()
{
    createThemePixmaps(QApplication::font());
    QSet<qint64> keys;
    for (int type = 0; type < themeIconCount; ++type) {
        const QPixmap *pixmap = themePixmap(type);
        QVERIFY2(pixmap && !pixmap->isNull(), qPrintable(QString::number(type)));
        // A set keeps each key once, so its size equals the count only if no two types share a
        // pixmap. Different keys do not prove different pictures, though; the pixel comparisons
        // below do that.
        keys.insert(pixmap->cacheKey());
    }
    QCOMPARE(keys.size(), themeIconCount);
    // The overlays are drawn on their base: each group of three differs pixel by pixel.
    for (int base : {0, 9, 12, 15, 21, 24, 27, 30, 33, 36}) {
        const QImage plain = themePixmap(base)->toImage();
        QVERIFY(plain != themePixmap(base + 1)->toImage());
        QVERIFY(plain != themePixmap(base + 2)->toImage());
        QVERIFY(themePixmap(base + 1)->toImage() != themePixmap(base + 2)->toImage());
    }
    // Blank plain lists its link first: link on 19, mark on 20, as on 2 and 1.
    const auto overlayOf = [](int type, int base) {
        QImage image = themePixmap(type)->toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage under = themePixmap(base)->toImage().convertToFormat(QImage::Format_ARGB32);
        int changed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                changed += image.pixel(x, y) != under.pixel(x, y);
        return changed;
    };
    QVERIFY(overlayOf(19, 18) > 0 && overlayOf(20, 18) > 0);
    QVERIFY(themePixmap(19)->toImage() != themePixmap(20)->toImage());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
    const QSize size = iconSizeForFont(QApplication::font());
    QVERIFY(size.width() >= 8 && size.height() >= 12);
}

void TestThemeIcons::pixmapByKind_data()
{
    QTest::addColumn<int>("typeFlags");
    QTest::addColumn<int>("type");
    QTest::newRow("plain") << int(TextPlain) << 0;
    QTest::newRow("rich") << int(TextRich) << 21;
    QTest::newRow("html") << int(TextHtml) << 24;
    QTest::newRow("table") << int(TextTable) << 27;
    // The Trash flag beside the kind is ignored, so the number is that of rich text. No kind or
    // two kinds give no pixmap and one message.
    QTest::newRow("rich with the Trash flag") << int(TextRich | flagTrash) << 21;
    QTest::newRow("no kind") << 0 << -1;
    QTest::newRow("two kinds") << int(TextPlain | TextRich) << -1;
}

void TestThemeIcons::pixmapByKind()
{
    QFETCH(int, typeFlags);
    QFETCH(int, type);
    createThemePixmaps(QApplication::font());
    const QPixmap *pixmap = getPixmapByType(typeFlags);
    // Pointers are compared, so the function has to return the shared pixmap itself and not an
    // equal one.
    QCOMPARE(pixmap, type < 0 ? nullptr : themePixmap(type));
    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    QCOMPARE(boxes.size(), type < 0 ? 1 : 0);
    if (type < 0)
        QVERIFY(boxes.at(0).text.contains(QStringLiteral("getPixmapByType")));
}

void TestThemeIcons::wrongTypeChangesNothing()
{
    TreeFixture f(false);
    QuillItem *theme = f.add(f.doc.root(), QStringLiteral("A"), QStringLiteral("x"));
    f.makeView();
    ColorLinkListViewItem *row = f.view->rowOf(theme);
    // The theme is plain with text, for which 0 would be right; setting 21 by hand gives a state
    // that an unwanted update from the document would visibly change.
    setPixmapUR(row, 21);
    const qint64 key = row->icon(0).pixmap(8, 12).cacheKey();
    // Valid types run from 0 to themeIconCount - 1, so this is the first one beyond the end. It
    // must leave both the stored type and the pixmap alone and report once.
    setPixmapUR(row, themeIconCount);
    QCOMPARE(pixmapType(row), 21);
    QCOMPARE(row->icon(0).pixmap(8, 12).cacheKey(), key);
    QCOMPARE(QmrTest::env().presenter.boxes.size(), 1);
    QVERIFY(QmrTest::env().presenter.boxes.at(0).text.contains(QStringLiteral("setPixmapUR")));
    // This value is no error but the way to take the icon off a row.
    setPixmapUR(row, noThemeIcon);
    QVERIFY(row->icon(0).isNull());
}

void TestThemeIcons::unchangedIconIsNotSetAgain()
{
    TreeFixture f(false);
    QuillItem *theme = f.add(f.doc.root(), QStringLiteral("A"), QStringLiteral("x"));
    f.makeView();
    ColorLinkListViewItem *row = f.view->rowOf(theme);
    // The first update may still set the icon, so it comes before the spy. Rows also take their
    // icon while being painted, so a needless dataChanged here would ask for yet another paint.
    f.view->updateItemIcon(row);
    QSignalSpy changes(f.view->model(), &QAbstractItemModel::dataChanged);
    f.view->updateItemIcon(row);
    f.view->updateItemIcon(row);
    QCOMPARE(changes.count(), 0);
    // Known by its stored type, not by the pixmap the icon hands out.
    QCOMPARE(pixmapType(row), 0);
}

void TestThemeIcons::paintingFollowsTheDocument()
{
    TreeFixture f(false);
    QuillItem *theme = f.add(f.doc.root(), QStringLiteral("A"));
    f.makeView();
    f.show();
    // A hidden widget ignores repaint, hence the show before it. No update is called by hand in
    // this test: the number goes from 18 for the empty theme to 0 once it has text and to 27 as a
    // table, through painting alone.
    f.view->viewport()->repaint();
    ColorLinkListViewItem *row = f.view->rowOf(theme);
    QCOMPARE(pixmapType(row), 18);
    f.doc.setDescription(theme, QStringLiteral("now with text"), false);
    f.view->viewport()->repaint();
    QCOMPARE(pixmapType(row), 0);
    f.doc.setThemeType(theme, TextTable);
    f.view->viewport()->repaint();
    QCOMPARE(pixmapType(row), 27);
}

void TestThemeIcons::rebuiltPixmapsReachEveryRowOnItsNextPaint()
{
    TreeFixture f(false);
    QuillItem *theme = f.add(f.doc.root(), QStringLiteral("A"), QStringLiteral("x"));
    f.makeView();
    f.show();
    f.view->viewport()->repaint();
    ColorLinkListViewItem *row = f.view->rowOf(theme);
    QCOMPARE(pixmapType(row), 0);
    QFont bigger = f.view->font();
    bigger.setPixelSize(26);
    f.view->setFont(bigger);
    f.view->updateIconSize();
    // The rebuild resets the stored type. Without that, the next paint would find type 0
    // unchanged, skip the row and leave it with the pixmap of the old size.
    QCOMPARE(pixmapType(row), unknownThemeIcon);
    f.view->viewport()->repaint();
    QCOMPARE(pixmapType(row), 0);
    // The pixmap is fetched after the rebuild, so the equal keys show that the row has taken the
    // new one.
    const QPixmap *now = themePixmap(0);
    QCOMPARE(row->icon(0).pixmap(now->size()).cacheKey(), now->cacheKey());
    QCOMPARE(f.view->iconSize(), iconSizeForFont(bigger));
}

QMR_TEST_MAIN(TestThemeIcons)
#include "tst_themeicons.moc"

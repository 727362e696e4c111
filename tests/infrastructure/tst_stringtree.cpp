/*
 * Tests StringTree and the functions that parse, escape and write its nested list text. A tree is
 * parsed from text or linked by hand under a root, an operation runs on it, and dump turns the
 * outcome into one string after linkFault has checked the parent and sibling links. Roots are held
 * by unique_ptr, while the nodes below are raw pointers that belong to the tree they hang in, so a
 * node taken out needs a new owner. Wrong calls are observed through the message boxes recorded in
 * QmrTest::env(), which all slots share and init clears.
 */
#include "qmrtest.h"

#include "stringtree.h"

#include <memory>

namespace {

using TreePtr = std::unique_ptr<StringTree>;

// Turns control characters into marks so that expected strings and failure messages stay readable
// on one line. The parameter is a copy because replace works in place.
QString visible(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("<LF>"))
        .replace(QLatin1Char('\t'), QLatin1String("<TAB>"))
        .replace(QLatin1Char('\r'), QLatin1String("<CR>"));
}

// Parent and sibling links of every node below node, or "" when they agree.
QString linkFault(const StringTree *node)
{
    // This trails one child behind the loop, so the first child must have a null previous sibling
    // and each later one must point back to the node just visited.
    const StringTree *previous = nullptr;
    for (const StringTree *child = node->firstChild(); child; child = child->nextSibling()) {
        if (child->parent() != node)
            return QStringLiteral("wrong parent of '%1'").arg(child->text);
        if (child->previousSibling() != previous)
            return QStringLiteral("wrong previous sibling of '%1'").arg(child->text);
        // The check goes depth first and hands the first fault up unchanged. It uses a stack frame
        // per level, so it suits shallow trees only.
        const QString below = linkFault(child);
        if (!below.isEmpty())
            return below;
        previous = child;
    }
    return QString();
}

// A leaf as 'text' (or 'name'='text'), a list as (item, item); the children
// of the given node joined by " | ".
QString dumpNode(const StringTree *node)
{
    QString out;
    // A childless node is either an empty list or a leaf, and only the emptyList flag tells them
    // apart. This test must come before the leaf branch, which would print '' for both.
    if (!node->firstChild() && node->emptyList)
        return QStringLiteral("()");
    if (!node->firstChild()) {
        if (!node->name.isEmpty())
            out += QLatin1Char('\'') + visible(node->name) + QLatin1String("'=");
        return out + QLatin1Char('\'') + visible(node->text) + QLatin1Char('\'');
    }
    // The name of a list is printed without quotes, as in Top('a', 'b'), while a leaf with a name
    // reads 'a'='b'.
    if (!node->name.isEmpty())
        out += visible(node->name);
    out += QLatin1Char('(');
    for (const StringTree *child = node->firstChild(); child; child = child->nextSibling()) {
        if (child != node->firstChild())
            out += QLatin1String(", ");
        out += dumpNode(child);
    }
    return out + QLatin1Char(')');
}

// Checks the links before printing, so a tree with the right texts but a wrong back link can't
// match an expected string. Only the children of the root are printed: its own name and text don't
// appear, and a root without children gives an empty string.
QString dump(const StringTree *root)
{
    if (!root)
        return QStringLiteral("null");
    const QString fault = linkFault(root);
    if (!fault.isEmpty())
        return QStringLiteral("broken: ") + fault;
    QStringList children;
    for (const StringTree *child = root->firstChild(); child; child = child->nextSibling())
        children << dumpNode(child);
    return children.join(QLatin1String(" | "));
}

// Parses the text of a fixture. The start value 0 differs from the success value -1, so a parse
// that leaves errorPos untouched is also reported. The warning does not fail the test, and
// whatever tree was built is still returned.
TreePtr parsed(const QString &text)
{
    int errorPos = 0;
    TreePtr root(parseStringTree(text, errorPos));
    if (errorPos != -1)
        qWarning("fixture %s does not parse (errorPos %d)", qPrintable(text), errorPos);
    return root;
}

// A root with the given leaves under it.
TreePtr leaves(const QStringList &texts)
{
    TreePtr root(new StringTree);
    for (const QString &text : texts) {
        auto *leaf = new StringTree;
        leaf->text = text;
        // From here the leaf belongs to the root, which is why the raw pointer is not deleted in
        // this function.
        root->appendChild(leaf);
    }
    return root;
}

// Counts from 0 and returns null past the last child, so callers that use the result directly must
// pass an index that exists.
StringTree *childAt(const StringTree *node, int index)
{
    StringTree *child = node->firstChild();
    while (child && index-- > 0)
        child = child->nextSibling();
    return child;
}

QString assertTextOf(int code)
{
    // The quotes are part of the searched text, so a code matches only as a whole: 'A605' is not
    // found inside 'A6051'.
    return QStringLiteral("'A%1'").arg(code);
}

} // namespace

class TestStringTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test and before each data row, so a box recorded by one row
    // can't be counted in the next.
    void init() { QmrTest::env().clearRecords(); }

    void parse_data();
    void parse();
    void unescape_data();
    void unescape();
    void escape_data();
    void escape();
    void toText_data();
    void toText();
    void roundTripOfAwkwardLeaves_data();
    void roundTripOfAwkwardLeaves();
    void flattenToPairs_data();
    void flattenToPairs();
    void sortByFirstLength_data();
    void sortByFirstLength();
    void linkingKeepsOrder();
    void deletingUnlinks_data();
    void deletingUnlinks();
    void deletingTopNodeEmptiesRoot();
    void misuseIsReported_data();
    void misuseIsReported();
    void properUseReportsNothing();
    void cloneIsDeepAndIndependent();
    void copyToGoesBeforeExistingChildren();
    void moveToEmptyTree();
    void cloneListValue_data();
    void cloneListValue();
    void deepNestingDoesNotExhaustTheStack();
};

// errorPos is the offset, counted from 0, of the character where parsing stopped, or -1 for
// success. The tree column holds what was built up to that point, because a failed parse can still
// return a partial tree.
void TestStringTree::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("errorPos");
    QTest::addColumn<QString>("tree");

    QTest::newRow("list of one pair") << "((\"a\",\"b\"))" << -1 << "(('a', 'b'))";
    // The bytes c2 a0 are the UTF-8 form of the no-break space U+00A0, which is skipped between
    // items like a blank or a tab.
    QTest::newRow("blanks, tabs and no-break spaces skipped")
        << QString::fromUtf8("( (\"a\" , \"b\") ,\t(\"c\",\xc2\xa0\"d\") )") << -1 << "(('a', 'b'), ('c', 'd'))";
    QTest::newRow("deeper nesting") << "(((\"a\",\"b\")),\"c\")" << -1 << "((('a', 'b')), 'c')";
    QTest::newRow("empty quoted string") << "(\"\")" << -1 << "('')";
    QTest::newRow("lone quoted string") << "\"abc\"" << -1 << "'abc'";
    // A lone string ends the parse at its closing quote and the rest is ignored. After a list even
    // a single blank is an error, as in the row with errorPos 5 for a blank at the end.
    QTest::newRow("text after a lone string not looked at") << "\"abc\" (tail" << -1 << "'abc'";
    QTest::newRow("escapes") << "(\"\\n\\t\\\"\\\\\",\"\\N\\T\")" << -1 << "('<LF><TAB>\"\\', '<LF><TAB>')";
    QTest::newRow("commas and parentheses inside quotes") << "(\"(a,b)\")" << -1 << "('(a,b)')";

    QTest::newRow("empty list") << "()" << -1 << "()";
    QTest::newRow("empty list with blanks") << "( \t)" << -1 << "()";
    // The error only marks where the list ended. The tree is complete, so a caller can use it and
    // go on at offset 2.
    QTest::newRow("empty list followed by a line feed") << "()\nnext = 1\n" << 2 << "()";
    // Only the outermost list may be empty. The inner one fails at its closing parenthesis, offset
    // 2, and its node stays behind as an empty leaf instead of being marked as an empty list.
    QTest::newRow("empty list inside a list fails") << "(())" << 2 << "('')";
    QTest::newRow("empty list after an item fails") << "(\"a\",())" << 6 << "('a', '')";
    QTest::newRow("comma before closing parenthesis") << "(\"a\",)" << 5 << "('a')";
    QTest::newRow("list right after an item") << "(\"a\"(\"b\"))" << 4 << "('a')";
    QTest::newRow("string right after an item") << "(\"a\" \"b\")" << 5 << "('a')";
    // The top node already exists when the comma is met, but it has no child and no emptyList
    // mark, so it prints as an empty leaf.
    QTest::newRow("comma first") << "(,\"a\")" << 1 << "''";
    QTest::newRow("two commas") << "(\"a\",,\"b\")" << 5 << "('a')";
    QTest::newRow("list followed by a line feed") << "((\"a\",\"b\"))\nnext = 1\n" << 11 << "(('a', 'b'))";
    QTest::newRow("list followed by a blank") << "(\"a\") " << 5 << "('a')";
    QTest::newRow("text after the closing parenthesis") << "(\"a\")x" << 5 << "('a')";
    // The offset is that of the character after the backslash. Both characters stay in the text,
    // and parsing stops after this string, so "b" is missing from the tree.
    QTest::newRow("unknown escape") << "(\"a\\x\",\"b\")" << 4 << "('a\\x')";
    QTest::newRow("unknown escape in a lone string") << "\"a\\xb\"" << 3 << "'a\\xb'";
    // A line feed ends the string as an error. The text read so far gets a double quote at its
    // end, which gives ab" here.
    QTest::newRow("line feed inside quotes") << "(\"ab\ncd\")" << 4 << "('ab\"')";
    QTest::newRow("line feed inside a lone string") << "\"ab\ncd\"" << 3 << "'ab\"'";
    // Input that ends too early reports the length of the text, 10 here, which is one past its
    // last character.
    QTest::newRow("unclosed list") << "((\"a\",\"b\")" << 10 << "(('a', 'b'))";
    QTest::newRow("unclosed quote") << "(\"ab" << 4 << "('ab')";
    QTest::newRow("stray character") << "(\"a\";\"b\")" << 4 << "('a')";

    // 77 is the value the test puts in beforehand, so this row shows that empty text does not
    // write errorPos at all. A bad first character does write it, as 0, and also returns null.
    QTest::newRow("empty text leaves errorPos") << "" << 77 << "null";
    QTest::newRow("leading blank") << " (\"a\")" << 0 << "null";
    QTest::newRow("bare word") << "abc" << 0 << "null";
}

void TestStringTree::parse()
{
    QFETCH(QString, text);
    QFETCH(int, errorPos);
    QFETCH(QString, tree);

    int position = 77;
    const TreePtr root(parseStringTree(text, position));
    QCOMPARE(position, errorPos);
    QCOMPARE(dump(root.get()), tree);
    // When a root is returned it has exactly one child, the outermost list or lone string, and
    // this holds for the rows with errors too.
    if (root) {
        QVERIFY(root->firstChild());
        QVERIFY(!root->firstChild()->nextSibling());
    }
    // Syntax errors are reported through the position alone, without a message box.
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

// start is the offset just after the opening quote, and end is where pos is left. In the first row
// the string begins at 2, its closing quote is at 4 and pos moves on to 5.
void TestStringTree::unescape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("errorPos");

    QTest::newRow("stops after the closing quote") << "x\"ab\"cd" << 2 << "ab" << 5 << -1;
    // Reaching the end of the text is no error at this level. The parser itself reports the
    // unclosed quote.
    QTest::newRow("end of text without quote") << "ab\\tc" << 0 << "ab\tc" << 5 << -1;
    QTest::newRow("escaped quote does not end") << "a\\\"b\"" << 0 << "a\"b" << 5 << -1;
    // Reading goes on after an unknown escape, but the first error position is kept: q at 1 is
    // reported and r at 3 is not.
    QTest::newRow("first unknown escape wins") << "\\q\\r\"" << 0 << "\\q\\r" << 5 << 1;
    // pos stays on the line feed at 2 instead of moving past it, so the caller still sees that
    // character.
    QTest::newRow("line feed stays under pos") << "ab\ncd\"" << 0 << "ab\"" << 2 << 2;
    QTest::newRow("unknown escape then line feed") << "\\qa\n" << 0 << "\\qa\"" << 3 << 1;
    // A backslash does not protect a line feed. It is kept as ordinary text, and the line feed
    // then ends the string at offset 2.
    QTest::newRow("backslash before line feed") << "a\\\nb" << 0 << "a\\\"" << 2 << 2;
    QTest::newRow("trailing backslash") << "ab\\" << 0 << "ab\\" << 3 << -1;
    QTest::newRow("empty text") << "" << 0 << "" << 0 << -1;
    QTest::newRow("pos past the end") << "ab" << 2 << "" << 2 << -1;
    QTest::newRow("negative pos") << "ab" << -1 << "" << -1 << -1;
}

void TestStringTree::unescape()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, result);
    QFETCH(int, end);
    QFETCH(int, errorPos);

    int pos = start;
    // The start value 77 differs from every expected value, so a call that does not set the error,
    // even to -1, fails the row.
    int error = 77;
    // This comparison makes the call that moves pos and sets error, so it has to run before the
    // two checks below.
    QCOMPARE(visible(unescapeString(text, pos, error)), visible(result));
    QCOMPARE(pos, end);
    QCOMPARE(error, errorPos);
}

void TestStringTree::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("result");

    QTest::newRow("plain text unchanged") << "a b,(c)" << false << "a b,(c)";
    QTest::newRow("every escape") << "\t\n\"\\" << false << "\\t\\n\\\"\\\\";
    QTest::newRow("quoted") << "say \"hi\"" << true << "\"say \\\"hi\\\"\"";
    QTest::newRow("empty quoted") << "" << true << "\"\"";
    // The carriage return has no escape of its own and passes through unchanged, which also holds
    // in the round trip test further down.
    QTest::newRow("carriage return kept") << "a\rb" << false << "a\rb";
}

void TestStringTree::escape()
{
    QFETCH(QString, text);
    QFETCH(bool, quote);
    QFETCH(QString, result);

    QCOMPARE(escapeString(text, quote), result);
    // A quoted result is read back as a check. Reading starts at 1 to step over the opening quote
    // and must end just past the closing one: for empty text the result is two characters long and
    // pos goes from 1 to 2.
    if (quote) {
        int pos = 1;
        int error = 0;
        QCOMPARE(unescapeString(result, pos, error), text);
        QCOMPARE(error, -1);
        QCOMPARE(pos, result.size());
    }
}

void TestStringTree::toText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("blanks dropped")
        << "( ( \"a b\" , \"c\" ) ,\t(\"d\",\"e\") )" << "((\"a b\",\"c\"),(\"d\",\"e\"))";
    QTest::newRow("lone string") << "\"abc\"" << "\"abc\"";
    QTest::newRow("nested lists close in order") << "(((\"a\")),\"b\",((\"c\",\"d\")))" << "(((\"a\")),\"b\",((\"c\",\"d\")))";
    // This row and the next both have a top node without children or text. The emptyList flag
    // decides whether it is written as () or as a pair of quotes.
    QTest::newRow("empty list") << "( )" << "()";
    QTest::newRow("empty string is no empty list") << "\"\"" << "\"\"";
    QTest::newRow("escaped leaf written escaped") << "(\"a\\\"b\",\"\\\\\")" << "(\"a\\\"b\",\"\\\\\")";
}

void TestStringTree::toText()
{
    QFETCH(QString, text);
    QFETCH(QString, written);

    const TreePtr root = parsed(text);
    QCOMPARE(stringTreeToText(root.get()), written);
}

void TestStringTree::roundTripOfAwkwardLeaves_data()
{
    QTest::addColumn<QString>("leaf");

    QTest::newRow("double quote") << "say \"hi\"";
    QTest::newRow("backslash") << "C:\\notes\\";
    QTest::newRow("backslash and n") << "a\\nb";
    QTest::newRow("tab") << "a\tb";
    QTest::newRow("line feed") << "line 1\nline 2";
    QTest::newRow("carriage return") << "a\r\nb";
    QTest::newRow("commas and parentheses") << "(\"x\",\"y\")";
    QTest::newRow("empty") << "";
}

void TestStringTree::roundTripOfAwkwardLeaves()
{
    QFETCH(QString, leaf);

    // A table header set: its name, then the column titles.
    TreePtr root(new StringTree);
    // The leaf is placed twice, once inside the inner list and once directly in the outer one, so
    // the text has the form (("Set",leaf),leaf) and both nesting levels are covered.
    StringTree *top = root->newChild();
    StringTree *set = top->newChild();
    set->appendChild(new StringTree);
    set->firstChild()->text = QStringLiteral("Set");
    auto *awkward = new StringTree;
    awkward->text = leaf;
    set->appendChild(awkward);
    auto *lone = new StringTree;
    lone->text = leaf;
    top->appendChild(lone);

    const QString text = stringTreeToText(root.get());
    int errorPos = 0;
    const TreePtr back(parseStringTree(text, errorPos));
    QCOMPARE(errorPos, -1);
    // Comparing the trees shows that no content was lost. Writing the second tree again shows that
    // the text form is stable as well.
    QCOMPARE(dump(back.get()), dump(root.get()));
    QCOMPARE(stringTreeToText(back.get()), text);
}

// On success each pair turns into one leaf, with the first string as its name and the second as
// its text, and the lists between the top node and the pairs disappear. On failure the tree column
// repeats the parsed tree, because nothing may have been changed.
void TestStringTree::flattenToPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("tree");

    QTest::newRow("list of two pairs") << "((\"a\",\"b\"),(\"c\",\"d\"))" << true << "('a'='b', 'c'='d')";
    QTest::newRow("one pair") << "(\"a\",\"b\")" << true << "('a'='b')";
    QTest::newRow("deeper nesting disappears")
        << "(((\"a\",\"b\")),((\"c\",\"d\"),(\"e\",\"f\")))" << true << "('a'='b', 'c'='d', 'e'='f')";
    // Two strings at the end of a list count as a pair after inner lists, whereas a string that
    // comes before a list makes the whole call fail.
    QTest::newRow("pair closing a list of lists") << "((\"a\",\"b\"),\"c\",\"d\")" << true << "('a'='b', 'c'='d')";
    // An empty list is a valid set of zero pairs, while a lone string, even an empty one, is not a
    // pair and fails.
    QTest::newRow("empty list: no pairs") << "()" << true << "()";
    QTest::newRow("lone string") << "\"a\"" << false << "'a'";
    QTest::newRow("lone empty string") << "\"\"" << false << "''";
    QTest::newRow("three strings") << "((\"a\",\"b\",\"c\"))" << false << "(('a', 'b', 'c'))";
    QTest::newRow("list after a string") << "((\"a\",(\"b\",\"c\")))" << false << "(('a', ('b', 'c')))";
    QTest::newRow("one string in a list") << "((\"a\"),(\"b\",\"c\"))" << false << "(('a'), ('b', 'c'))";
    QTest::newRow("string before a pair") << "(\"x\",(\"a\",\"b\"))" << false << "('x', ('a', 'b'))";
    // The first pair must stay unconverted although it is good by itself, so the result is all or
    // nothing.
    QTest::newRow("good pair then bad one") << "((\"a\",\"b\"),(\"c\"))" << false << "(('a', 'b'), ('c'))";
}

void TestStringTree::flattenToPairs()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, tree);

    const TreePtr root = parsed(text);
    QCOMPARE(root->flattenToPairs(), ok);
    QCOMPARE(dump(root.get()), tree);
}

void TestStringTree::sortByFirstLength_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("lengths 3 1 2") << QStringList{"aaa", "b", "cc"} << QStringList{"aaa", "cc", "b"};
    QTest::newRow("equal lengths keep their order") << QStringList{"x", "y"} << QStringList{"x", "y"};
    // Longer names come first and equal lengths keep their order: eee has 3, bb and cc have 2, and
    // a and d have 1.
    QTest::newRow("ascending reversed, ties stable")
        << QStringList{"a", "bb", "d", "cc", "eee"} << QStringList{"eee", "bb", "cc", "a", "d"};
    QTest::newRow("empty name last") << QStringList{"", "a"} << QStringList{"a", ""};
    QTest::newRow("one child") << QStringList{"a"} << QStringList{"a"};
    QTest::newRow("no child") << QStringList{} << QStringList{};
}

void TestStringTree::sortByFirstLength()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);

    TreePtr top(new StringTree);
    // qAsConst stops the range loop from detaching the shared list, which would copy it.
    for (const QString &name : qAsConst(names)) {
        auto *pair = new StringTree;
        pair->name = name;
        // The text is derived from the name, so the loop after sorting can tell whether the two
        // moved together.
        pair->text = name.toUpper();
        top->appendChild(pair);
    }
    top->sortByFirstLength();

    QStringList order;
    for (const StringTree *child = top->firstChild(); child; child = child->nextSibling()) {
        QCOMPARE(child->text, child->name.toUpper());
        order << child->name;
    }
    QCOMPARE(order, sorted);
    QCOMPARE(linkFault(top.get()), QString());
}

void TestStringTree::linkingKeepsOrder()
{
    TreePtr root = leaves({"b", "d"});
    // The constructor that takes a parent puts the new node in front of the existing children, so
    // the order is now a, b, d and index 1 below is b.
    auto *first = new StringTree(root.get());
    first->text = QStringLiteral("a");
    auto *c = new StringTree;
    c->text = QStringLiteral("c");
    QCOMPARE(childAt(root.get(), 1)->insertSiblingAfterSelf(c), c);
    auto *e = new StringTree;
    e->text = QStringLiteral("e");
    // The call is made on the first node, yet the new one goes behind the last sibling, not behind
    // the node it is called on.
    first->insertLastSibling(e);
    QCOMPARE(dump(root.get()), QStringLiteral("'a' | 'b' | 'c' | 'd' | 'e'"));
    QCOMPARE(e->parent(), root.get());

    root->takeChild(first);
    root->takeChild(c);
    root->takeChild(e);
    // takeChild unlinks a node without deleting it, so the three nodes need owners of their own
    // here. They were taken from the front, the middle and the end of the list.
    const TreePtr taken[] = {TreePtr(first), TreePtr(c), TreePtr(e)};
    QCOMPARE(dump(root.get()), QStringLiteral("'b' | 'd'"));
    for (const TreePtr &node : taken) {
        QVERIFY(!node->parent());
        QVERIFY(!node->nextSibling());
        QVERIFY(!node->previousSibling());
    }
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestStringTree::deletingUnlinks_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("left");

    QTest::newRow("first") << 0 << "'b' | 'c'";
    QTest::newRow("middle") << 1 << "'a' | 'c'";
    QTest::newRow("last") << 2 << "'a' | 'b'";
}

void TestStringTree::deletingUnlinks()
{
    QFETCH(int, index);
    QFETCH(QString, left);

    TreePtr holder = leaves({"a", "b", "c"});
    // The deleted node takes a subtree with it.
    StringTree *doomed = childAt(holder.get(), index);
    // The doomed node gets a child with two children of its own, so the delete has to release
    // several levels.
    doomed->newChild()->newChild()->text = QStringLiteral("deep");
    doomed->firstChild()->appendChild(new StringTree);

    // The node is still linked when it is deleted, so the destructor has to take it out of the
    // parent's list. Otherwise dump would follow a pointer to freed memory.
    delete doomed;
    QCOMPARE(dump(holder.get()), left);
    auto *added = new StringTree;
    added->text = QStringLiteral("z");
    // Appending after the delete shows that the end of the list is still found, which matters most
    // in the row where the last child was removed.
    holder->appendChild(added);
    QCOMPARE(dump(holder.get()), left + QLatin1String(" | 'z'"));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestStringTree::deletingTopNodeEmptiesRoot()
{
    TreePtr root = parsed("((\"a\",\"b\"))");
    delete root->firstChild();
    QVERIFY(!root->firstChild());
    // A root without children is written as nothing at all, neither () nor a pair of quotes, and
    // unlike an empty list it can't be flattened.
    QCOMPARE(stringTreeToText(root.get()), QString());
    QVERIFY(!root->flattenToPairs());
}

// misuse selects the case in the switch of the test, so the numbers must agree with it. In the
// rows that pass x while y follows it, the call is reported but still moves x alone. The takeChild
// rows and the other two moveToEmptyTree rows leave both trees as they were.
void TestStringTree::misuseIsReported_data()
{
    QTest::addColumn<int>("misuse");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("after");

    // Each fixture has a tree "dest" with the leaf z and a tree "other" with x and y.
    QTest::newRow("insertNode of a node with a next sibling")
        << 0 << 6049 << "insertNode" << "dest: 'x' | 'z'; other: 'y'";
    QTest::newRow("insertLastSibling of a node with a next sibling")
        << 1 << 6050 << "insertLastSibling" << "dest: 'z' | 'x'; other: 'y'";
    QTest::newRow("insertSiblingAfterSelf of a node with a next sibling")
        << 2 << 6054 << "insertSiblingAfterSelf" << "dest: 'z' | 'x'; other: 'y'";
    QTest::newRow("takeChild of null") << 3 << 6051 << "takeChild0" << "dest: 'z'; other: 'x' | 'y'";
    QTest::newRow("takeChild without children") << 4 << 6052 << "takeChild1" << "dest: 'z'; other: 'x' | 'y'";
    QTest::newRow("takeChild of another's child") << 5 << 6053 << "takeChild2" << "dest: 'z'; other: 'x' | 'y'";
    QTest::newRow("moveToEmptyTree to null") << 6 << 6055 << "moveToEmptyTree1" << "dest: 'z'; other: 'x' | 'y'";
    QTest::newRow("moveToEmptyTree from an empty tree")
        << 7 << 6056 << "moveToEmptyTree3" << "dest: 'z'; other: 'x' | 'y'";
    QTest::newRow("moveToEmptyTree to a tree with children")
        << 8 << 6057 << "moveToEmptyTree2" << "dest: 'x' | 'z'; other: 'y'";
}

void TestStringTree::misuseIsReported()
{
    QFETCH(int, misuse);
    QFETCH(int, code);
    QFETCH(QString, tag);
    QFETCH(QString, after);

    TreePtr dest = leaves({"z"});
    TreePtr other = leaves({"x", "y"});
    // x has y as its next sibling, and that alone makes the three insert calls below a misuse.
    StringTree *x = other->firstChild();
    switch (misuse) {
    case 0:
        dest->insertNode(x);
        break;
    case 1:
        dest->firstChild()->insertLastSibling(x);
        break;
    case 2:
        QCOMPARE(dest->firstChild()->insertSiblingAfterSelf(x), x);
        break;
    case 3:
        dest->takeChild(nullptr);
        break;
    case 4:
        dest->firstChild()->takeChild(x);
        break;
    case 5:
        dest->takeChild(x);
        break;
    case 6:
        QVERIFY(!other->moveToEmptyTree(nullptr));
        break;
    case 7:
        // Both sides are wrong here: z has no children and the target is not empty. Only the
        // source is reported, with 6056, because a single box is expected.
        QVERIFY(!dest->firstChild()->moveToEmptyTree(other.get()));
        break;
    case 8:
        QCOMPARE(other->moveToEmptyTree(dest.get()), dest.get());
        break;
    }

    const QList<QmrTest::ShownBox> &boxes = QmrTest::env().presenter.boxes;
    // This guards the calls to first() below, which need a list that is not empty, since QCOMPARE
    // leaves the function on failure. It also rules out a second report for the same call.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Assert"));
    QVERIFY2(boxes.first().text.contains(assertTextOf(code)), qPrintable(boxes.first().text));
    QVERIFY2(boxes.first().text.contains(QLatin1Char('"') + tag + QLatin1Char('"')), qPrintable(boxes.first().text));
    QCOMPARE(QStringLiteral("dest: %1; other: %2").arg(dump(dest.get()), dump(other.get())), after);
}

void TestStringTree::properUseReportsNothing()
{
    TreePtr dest = leaves({"z"});
    TreePtr other = leaves({"x", "y"});
    StringTree *y = childAt(other.get(), 1);
    // y is the last child and has no next sibling, so it can be moved straight out of its old tree
    // without takeChild and without a report. It lands in front of z.
    dest->insertNode(y);
    other->firstChild()->insertLastSibling(new StringTree);
    TreePtr empty(new StringTree);
    // Only the first child is moved: dest holds y and z at this point, so y goes to the empty tree
    // and z stays.
    QCOMPARE(dest->moveToEmptyTree(empty.get()), empty.get());
    QCOMPARE(dump(dest.get()), QStringLiteral("'z'"));
    QCOMPARE(dump(other.get()), QStringLiteral("'x' | ''"));
    QCOMPARE(dump(empty.get()), QStringLiteral("'y'"));
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestStringTree::cloneIsDeepAndIndependent()
{
    TreePtr root = parsed("((\"a\",\"b\"),(\"c\",((\"d\")),\"e\"),\"f\")");
    root->firstChild()->name = QStringLiteral("Top");
    const QString before = dump(root.get());

    TreePtr copy(root->clone());
    QCOMPARE(dump(copy.get()), before);
    QCOMPARE(stringTreeToText(copy.get()), stringTreeToText(root.get()));

    // The path leads from the root to the top node, then to the first pair, then to its "a". A
    // change that deep would reach the original if any level were shared.
    copy->firstChild()->firstChild()->firstChild()->text = QStringLiteral("changed");
    QCOMPARE(dump(root.get()), before);
    // With the original deleted, reading the copy shows that it does not depend on the original's
    // nodes.
    root.reset();
    QVERIFY(dump(copy.get()).contains(QLatin1String("'changed'")));

    const TreePtr empty(new StringTree);
    const TreePtr emptyCopy(empty->clone());
    QVERIFY(!emptyCopy->firstChild());

    const TreePtr emptyList = parsed("()");
    const TreePtr emptyListCopy(emptyList->clone());
    // The emptyList flag has to be copied too, since without it the copy would be written as an
    // empty string in quotes.
    QCOMPARE(stringTreeToText(emptyListCopy.get()), QString("()"));
}

void TestStringTree::copyToGoesBeforeExistingChildren()
{
    TreePtr source = parsed("((\"a\",\"b\"),\"c\")");
    StringTree *top = source->firstChild();
    top->name = QStringLiteral("N");
    top->text = QStringLiteral("T");

    TreePtr dest = leaves({"old"});
    // The name and text go to dest itself, and copies of the children are put before the ones it
    // already has. No node for top itself is added, so the pair and c stand directly beside old.
    top->copyTo(dest.get());
    QCOMPARE(dest->name, QStringLiteral("N"));
    QCOMPARE(dest->text, QStringLiteral("T"));
    QCOMPARE(dump(dest.get()), QStringLiteral("('a', 'b') | 'c' | 'old'"));
}

void TestStringTree::moveToEmptyTree()
{
    TreePtr source = parsed("((\"a\",\"b\"))");
    TreePtr dest(new StringTree);
    QCOMPARE(source->moveToEmptyTree(dest.get()), dest.get());
    QVERIFY(!source->firstChild());
    QCOMPARE(dump(dest.get()), QStringLiteral("(('a', 'b'))"));
    // The moved node must point to its new root. A parent link left on the source would make later
    // unlinking act on the wrong tree.
    QCOMPARE(dest->firstChild()->parent(), dest.get());
    QVERIFY(QmrTest::env().presenter.boxes.isEmpty());
}

void TestStringTree::cloneListValue_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("cloned");

    QTest::newRow("HTML substitution pairs") << 50 << true;
    QTest::newRow("table headers") << 62 << true;
    QTest::newRow("another setting") << 49 << false;
    QTest::newRow("no setting") << 0 << false;
}

void TestStringTree::cloneListValue()
{
    QFETCH(int, id);
    QFETCH(bool, cloned);

    const TreePtr tree = parsed("((\"a\",\"b\"))");
    // The scope operator is needed because the test slot has the same name and would hide the free
    // function inside this class.
    const TreePtr copy(::cloneListValue(id, tree.get()));
    QCOMPARE(copy != nullptr, cloned);
    if (copy) {
        QVERIFY(copy.get() != tree.get());
        QCOMPARE(dump(copy.get()), dump(tree.get()));
    }
    // A null tree gives null for every id in the table, including the two that otherwise produce a
    // copy.
    QVERIFY(!::cloneListValue(id, nullptr));
}

void TestStringTree::deepNestingDoesNotExhaustTheStack()
{
    // With this many levels, one stack frame per level could exhaust a usual stack. Parsing,
    // writing, cloning, flattening and deleting therefore have to work without recursion over the
    // depth.
    const int depth = 200000;
    const QString text = QString(depth, QLatin1Char('(')) + QStringLiteral("\"x\",\"y\"") + QString(depth, QLatin1Char(')'));
    int errorPos = 0;
    TreePtr root(parseStringTree(text, errorPos));
    QCOMPARE(errorPos, -1);
    QCOMPARE(stringTreeToText(root.get()), text);

    TreePtr copy(root->clone());
    QVERIFY(copy->flattenToPairs());
    // dump is recursive and may be used only now, after flattening has removed all the levels and
    // left a single pair under the top node.
    QCOMPARE(dump(copy.get()), QStringLiteral("('x'='y')"));
    // Deletes the original, which still has its full depth, so this line tests the destructor.
    root.reset();

    const QString unclosed = QString(depth, QLatin1Char('('));
    // Nothing is closed, so the error is at the length of the text, 200000. The partial tree is
    // just as deep and is deleted when root goes out of scope.
    root.reset(parseStringTree(unclosed, errorPos));
    QCOMPARE(errorPos, depth);
}

QMR_TEST_MAIN(TestStringTree)
#include "tst_stringtree.moc"

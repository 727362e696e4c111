#pragma once

// The settings table: one row per setting id with its factory, user-default
// and current values, read by id. The user defaults live in the settings
// store under "Defaults/" + group + "/" + key; every Settings object shares
// them, while its current values are its own.

#include "settingid.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <memory>

class QTextCodec;
class StringTree;

enum class SettingKind { None = -1, Int = 0, String = 1, Pair = 2, List = 3 };

// One row. Only the fields of the row's kind carry meaning; a pair keeps its
// first number in the int field and its second in the second field.
class SettingData
{
public:
    SettingData();
    ~SettingData();
    SettingData(SettingData &&other) noexcept;
    SettingData &operator=(SettingData &&other) noexcept;
    SettingData(const SettingData &) = delete;
    SettingData &operator=(const SettingData &) = delete;

    // An empty row of the model's kind and key, to hold a value under test.
    static SettingData probeOf(const SettingData &model);

    SettingKind kind() const { return m_kind; }
    // Only once: while the kind is None, and never back to None.
    bool setKind(SettingKind kind);

    QString sValue(bool isDefault = false) const;
    int iValue(bool isDefault = false) const;
    QPoint pValue(bool isDefault = false) const;
    QString factorySValue() const;
    int factoryIValue() const;
    QPoint factoryPValue() const;

    // False, and nothing stored, when the kind does not fit.
    bool setSValue(const QString &text, bool asDefault = false);
    bool setIValue(int value, bool asDefault = false);
    bool setPValue(int first, int second, bool asDefault = false);

    void setLine(const QString &text, bool asDefault = false);
    QString line(bool isDefault = false) const;

    void setDefaultToCurrent();
    void setFactoryToCurrent();
    void setCurrentToDefault();

    QString group;
    QString key;
    QString currentLine;
    QString currentString;
    int currentInt = 0;
    int currentSecond = 0;
    std::unique_ptr<StringTree> currentList;
    QString defaultString;
    int defaultInt = 0;
    int defaultSecond = 0;
    QString defaultLine;
    std::unique_ptr<StringTree> defaultList;
    QString factoryString;
    int factoryInt = 0;
    int factorySecond = 0;
    int notInDocument = 0;

private:
    SettingKind m_kind = SettingKind::None;
};

class Settings : public QObject
{
    Q_OBJECT
public:
    Settings();
    ~Settings() override;

    // The key of an id as settings texts and events know it, also for ids
    // without a row; null for the unused ids and ids outside the table.
    static QString keyName(int id);

    QString sValue(int id, bool isDefault = false) const;
    int iValue(int id, bool isDefault = false) const;
    QPoint pValue(int id, bool isDefault = false) const;
    // Owned by the row; null outside the list settings.
    const StringTree *listValue(int id) const;
    QString factorySValue(int id) const;
    int factoryIValue(int id) const;
    QPoint factoryPValue(int id) const;
    QString key(int id) const;
    QString group(int id) const;
    // The row itself (null outside the table), as the model of a probe.
    const SettingData *row(int id) const;

    void setIValue(int id, int value, bool asDefault = false);
    // Stores the text only; a list row keeps its parsed list.
    void setSValue(int id, const QString &text, bool asDefault = false);
    void setPValue(int id, int first, int second, bool asDefault = false);
    void setCurrentToDefaults();

    int idByKey(const QString &key) const;
    // Checks and, where the rule says so, corrects the probe; "" when valid.
    QString validate(int id, SettingData &probe) const;
    QString invalidErrString(int id, const SettingData &probe) const;
    QString getLine(int id, bool isDefault = false) const;
    void saveAllDefaultToRegistry() const;
    // For the list settings: deletes the given tree, or without one the row's current list.
    void freeListValue(int id, StringTree *tree = nullptr);

    // Applies a settings text: valid lines set current values, lines naming
    // no row or holding a refused value are commented out with "//". With
    // fromDocument the path and command settings are left alone.
    QString parseSettingsText(QString &text, QString *messages = nullptr, bool *ok = nullptr,
                              bool fromDocument = false);
    // The lines of the current values by group, for a document's settings theme.
    std::unique_ptr<StringTree> toStringTree(bool onlyDifferences) const;
    // Set the list settings from their text; with a tree out the row stays as
    // it is and the caller gets the parsed list. The error text, "" when valid.
    QString setHtmlSubstList(const QString &text, std::unique_ptr<StringTree> *tree = nullptr,
                             bool asDefault = false);
    QString setTableHeaderList(const QString &text, std::unique_ptr<StringTree> *tree = nullptr,
                               bool asDefault = false);
    // True when the probe's text is not a valid list; a valid one leaves its
    // parsed list in the probe.
    static bool validateHtmlSubstValue(SettingData &probe);
    static bool validateTableHeaderValue(SettingData &probe);

signals:
    void invalidSettings(const QString &text);

private:
    QString init(int id, SettingKind kind, const QString &factoryLine, const QString &group, int notInDocument);
    QString factoryTail(int id) const;
    QString setListValue(int id, const QString &text, std::unique_ptr<StringTree> *tree, bool asDefault);
    // Null, after a check with the code and tag, for an id outside the table.
    const SettingData *rowAt(int id, int code, const char *tag) const;
    SettingData *rowAt(int id, int code, const char *tag);
    // The row's current value as a refusal message names it.
    QString valueText(int id) const;
    QString refusalText(const QString &key, const QString &value, const QString &kept) const;

    std::array<SettingData, sidEnd> m_rows;
};

// "Defaults/" + group + "/" + key ("Defaults/" + key without a group), "" without a key.
QString defaultsStorageKey(const QString &group, const QString &key);
// True when the codec writes ASCII as ASCII: a data file's header lines and
// CRC line are found by their bytes, so no other codec can be its character set.
bool isAsciiCompatibleCodec(const QTextCodec *codec);
// The path when that file exists, else the relative path under the
// application folder when that one exists, else "".
QString resolveExistingFile(const QString &path);

// The settings text format. readSettingKey leaves pos on the character that
// ended the key. readSettingValue reads "= value" and moves pos to the start
// of the next line; it returns 0 for an integer, 1 for a quoted text, 3 for a
// list and -1 when no value reads; pattern may be null.
QString readSettingKey(const QString &text, int &pos);
int readSettingValue(const QString &text, int &pos, int &number, QString &string, QString *pattern);
// Two integers separated by blanks, as a pair is written inside its quotes.
bool parsePairText(const QString &text, int numbers[2], QString *pattern);
// A program to run or a folder to write to: rows a document's settings may not set.
bool holdsPathOrCommand(int id);

#pragma once

// The portable settings store "settings.qmr" as a data file. A key made of
// the parts A, B and name lives in the theme B below the theme A below the
// root, as the line "name=value" of its text. The file is read and written
// through an invisible tree view with a document of its own, so that the
// data file's reader, writer and CRC line serve it.

#include "myregistry.h"

#include <functional>

class QString;
class QVariant;
class QuillData;
class QuillItem;

class LocalSettingsDataFile : public LocalSettingsFile
{
public:
    // Puts the complete new file in place of the old one in one step; by default a
    // rename over it, so that the old file stays whole until the new one is there.
    using ReplaceFile = std::function<bool(const QString &written, const QString &target)>;
    explicit LocalSettingsDataFile(ReplaceFile replace = ReplaceFile());

    // Read when the reader loaded the file, also one without a format line.
    bool load() override;
    // Writes "~settings.qmr" and puts it in place of "settings.qmr"; false,
    // with "settings.qmr" as it was, when either step fails.
    bool save() override;

    // Adds one entry to the tree that becomes the local file.
    static void saveLocalEntry(QuillData &document, QuillItem *root, const QString &fullKey, const QVariant &value);

private:
    ReplaceFile m_replace;
};

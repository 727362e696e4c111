/*
 * Each undo or redo comes down to one member function of the document, closing or opening the
 * coded branch, called through a shared helper that keeps its result; the decoding class swaps the
 * two directions.
 */
#include "encodeqi.h"

#include "diagnostics.h"
#include "quilldata.h"
#include "undoredo.h"

EncodeQI::EncodeQI(QuillData *document, QuillItem *item, UndoRedo *unit)
    // The document, the theme and the result.
    : Action(unit, ActionKind::EncodeQI, 9, item)
    , m_document(document)
    , m_item(item)
{
    pointerAssert(document, 14019, "EncodeCLVI1");
    pointerAssert(item, 14020, "EncodeCLVI2");
}

void EncodeQI::runUnrecorded(bool (QuillData::*operation)(QuillItem *))
{
    // Without a document, m_result keeps its earlier value, false at first.
    if (!m_document)
        return;
    {
        // The pause ends with this block, before noteTouched runs.
        const RecordingPause pause(m_document->undoRedo());
        m_result = (m_document->*operation)(m_item.get());
    }
    noteTouched(m_item.get(), {m_item.get()});
}

void EncodeQI::encode()
{
    runUnrecorded(&QuillData::closeCodedBranch);
}

void EncodeQI::decode()
{
    runUnrecorded(&QuillData::openCodedBranch);
}

void EncodeQI::undo()
{
    decode();
}

void EncodeQI::redo()
{
    encode();
}

DecodeQI::DecodeQI(QuillData *document, QuillItem *item, UndoRedo *unit)
    : EncodeQI(document, item, unit)
{
}

void DecodeQI::undo()
{
    encode();
}

void DecodeQI::redo()
{
    decode();
}

/*
 * Decides whether an editor defers a text, testing the cheap conditions first.
 */
#include "textplacement.h"

#include "settingid.h"
#include "userevent.h"

namespace {

const QLatin1String pictureTag("<img ");

} // namespace

bool textWaitsToBeShown(QObject *editor, int waitingTime, bool internal, const QString &text, bool picturesWait)
{
    if (waitingTime == 0 || internal)
        return false;
    const int limit = askIntSetting(editor, sidDescriptionLengthNoWait, 0);
    // A text exactly as long as the limit does not wait.
    return text.size() > limit || (picturesWait && text.contains(pictureTag, Qt::CaseInsensitive));
}

/*
 * Finds the sheet or dialog around a widget by walking up its parents, then either ends the
 * nearest one with a result or tells whether it is still open.
 */
#include "core/widgets/close_sheet.h"

#include "core/widgets/bottom_sheet.h"
#include "core/widgets/sheet_dialog.h"

namespace orvanta {

bool closeSheet(QWidget* inside, QVariant result)
{
    for (QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
            sheet->finish(std::move(result));
            return true;
        }
        if (auto* dialog = qobject_cast<SheetDialog*>(w)) {
            dialog->finish(std::move(result));
            return true;
        }
        // A plain dialog has no place for the result, so only its validity counts: even a QVariant
        // holding false accepts, and an empty one rejects.
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            if (result.isValid())
                dialog->accept();
            else
                dialog->reject();
            return true;
        }
    }
    return false;
}

bool isSheetOpen(const QWidget* inside)
{
    for (const QWidget* w = inside; w; w = w->parentWidget()) {
        if (const auto* sheet = qobject_cast<const BottomSheet*>(w))
            return !sheet->isFinished();
        if (const auto* dialog = qobject_cast<const SheetDialog*>(w))
            return !dialog->isFinished();
        if (const auto* dialog = qobject_cast<const QDialog*>(w))
            return dialog->isVisible();
    }
    return true;
}

} // namespace orvanta

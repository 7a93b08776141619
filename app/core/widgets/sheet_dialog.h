#pragma once

#include "core/widgets/async_result.h"

#include <QCoroTask>
#include <QDialog>
#include <QVariant>

namespace orvanta {

// A window-modal dialog that holds one content widget and is awaited for the
// value it is closed with (empty when dismissed).
class SheetDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetDialog)

public:
    enum class Sizing {
        Fill, // as large as the limits and the window allow
        Fit,  // the limit's width, the content's height up to the limit
    };

    SheetDialog(QWidget* parent, QWidget* content, QSize maxSize, Sizing sizing);
    ~SheetDialog() override;

    // Closes with a result; later calls are ignored.
    void finish(QVariant result = {});
    bool isFinished() const { return m_result.isCompleted(); }
    AsyncResult result() const { return m_result; }
    QWidget* content() const { return m_content; }

    void done(int code) override;

    // Its size over its window: the limits, less room kept at the window's edges.
    QSize sizeInWindow() const;

private:
    QWidget* m_content;
    QSize m_maxSize;
    Sizing m_sizing;
    QVariant m_pending;
    AsyncResult m_result;
};

QCoro::Task<QVariant> showSheetDialog(QWidget* context, QWidget* content, QSize maxSize, SheetDialog::Sizing sizing);

} // namespace orvanta

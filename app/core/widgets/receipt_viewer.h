#pragma once

#include <QDialog>
#include <QString>

class QGraphicsView;
class QLabel;

namespace orvanta {

class AppCachedImage;
class ZoomImageView;

// A full-window look at one image (a payment receipt): the wheel zooms, a drag
// pans. It loads through the image cache; an image that cannot be shown says
// so in its place.
class ReceiptViewer final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiptViewer)

public:
    ReceiptViewer(const QString& url, const QString& title, QWidget* parent);

    bool hasFailed() const;
    QLabel* failureLabel() const { return m_failed; }
    QGraphicsView* imageView() const;

private:
    void follow();

    ZoomImageView* m_view;
    QLabel* m_failed;
    AppCachedImage* m_loader;
};

// Opens a viewer over the parent's window; it deletes itself when closed.
ReceiptViewer* openReceiptViewer(QWidget* parent, const QString& url, const QString& title = QStringLiteral("رسید واریزی"));

} // namespace orvanta

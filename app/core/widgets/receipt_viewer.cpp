/*
 * Shows one image in a dialog with zoom and pan, or a message when it cannot be shown. A hidden
 * image widget does the loading, and each change of its state leads to follow(), which hands the
 * finished image to the graphics view or swaps the view for the message. The view keeps the image
 * in a scene of its own, so zooming changes only the view's transform.
 */
#include "core/widgets/receipt_viewer.h"

#include "core/media/media_url.h"
#include "core/widgets/app_cached_image.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orvanta {

// Zooms with the wheel, pans by dragging.
class ZoomImageView final : public QGraphicsView
{
public:
    explicit ZoomImageView(QWidget* parent)
        : QGraphicsView(parent)
    {
        setScene(new QGraphicsScene(this));
        setDragMode(QGraphicsView::ScrollHandDrag);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setRenderHint(QPainter::SmoothPixmapTransform);
        setFrameShape(QFrame::NoFrame);
    }

    void setImage(const QImage& image)
    {
        // Clearing deletes the earlier pixmap item. The scene rect is set by hand because a
        // scene's automatic rect grows but never shrinks, and the fit below relies on it.
        scene()->clear();
        scene()->addPixmap(QPixmap::fromImage(image));
        scene()->setSceneRect(QRectF(QPointF(0, 0), image.size()));
        fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        // A step in and a step out cancel each other, as 1.2 × 1/1.2 is 1.
        const double factor = event->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
        scale(factor, factor);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QGraphicsView::resizeEvent(event);
        // Until the user zooms in, the whole image stays in view.
        if (transform().isIdentity() || transform().m11() < 1.0)
            fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
    }
};

ReceiptViewer::ReceiptViewer(const QString& url, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_view(new ZoomImageView(this))
    , m_failed(new QLabel(this))
    , m_loader(new AppCachedImage(resolveMediaUrl(url), {}, this))
{
    setObjectName(QStringLiteral("receiptViewer"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_failed->setObjectName(QStringLiteral("receiptViewerFailed"));
    m_failed->setTextFormat(Qt::PlainText);
    m_failed->setText(QStringLiteral("نمایش تصویر ممکن نشد"));
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->hide();
    // The loader only fetches; the view shows.
    m_loader->hide();
    layout->addWidget(m_view, 1);
    layout->addWidget(m_failed, 1);
    connect(m_loader, &AppCachedImage::stateChanged, this, &ReceiptViewer::follow);
    // The loader may have settled before the connection was made, so its present state is read
    // once here.
    follow();
}

ReceiptViewer* openReceiptViewer(QWidget* parent, const QString& url, const QString& title)
{
    auto* viewer = new ReceiptViewer(url, title, parent);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    const QWidget* window = parent->window();
    // Leaves 32 pixels on each side when centred: a window of 1000 × 700 gives 936 × 636, and a
    // small one never less than 320 × 240. The parent is dereferenced above, so it must not be
    // null.
    viewer->resize(qMax(320, window->width() - 64), qMax(240, window->height() - 64));
    viewer->open();
    return viewer;
}

QGraphicsView* ReceiptViewer::imageView() const
{
    return m_view;
}

bool ReceiptViewer::hasFailed() const
{
    // isHidden() reads the label's own flag, so the answer holds even while the dialog itself is
    // not on screen; isVisible() would not.
    return !m_failed->isHidden();
}

void ReceiptViewer::follow()
{
    switch (m_loader->state()) {
    case AppCachedImage::State::Loading:
        break;
    case AppCachedImage::State::Loaded:
        m_view->setImage(m_loader->image());
        break;
    case AppCachedImage::State::Failed:
    case AppCachedImage::State::Empty:
        m_view->hide();
        m_failed->show();
        break;
    }
}

} // namespace orvanta

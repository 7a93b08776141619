/*
 * Downloads a web image, decodes it near its display size and swaps child views as the load
 * proceeds. The constructor either shows a fallback for an unusable address or calls start(),
 * which shows a loading view and sends the request; onFinished() then ends in the picture or in
 * showFailure(). Content changes pass through showView(), which keeps one current child. All
 * instances share one network manager and its disk cache, while each owns its reply and has to let
 * go of it on destruction.
 */
#include "core/widgets/app_cached_image.h"

#include "core/api/answer_limits.h"
#include "core/api/capped_body.h"
#include "core/media/image_format.h"
#include "core/widgets/app_context.h"
#include "core/media/media_url.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/progress_ring.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace orvanta {

namespace {

constexpr qint64 diskCacheBytes = 200LL * 1024 * 1024;

// Paints the decoded image with the chosen fit.
class ImageView final : public QWidget
{
public:
    ImageView(QImage image, AppCachedImage::Fit fit, qreal radius, QWidget* parent)
        : QWidget(parent)
        , m_image(std::move(image))
        , m_fit(fit)
        , m_radius(radius)
    {
        setObjectName(QStringLiteral("cachedImageView"));
        // Clicks pass through to the widget beneath, so the picture does not swallow them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override { return m_image.deviceIndependentSize().toSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull() || width() <= 0 || height() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF source = m_image.size();
        QSizeF target = source;
        // For a 200x100 image in a 100x100 widget, Contain draws 100x50 at y = 25, while Cover
        // draws 200x100 at x = -50 and the clip cuts off both sides.
        switch (m_fit) {
        case AppCachedImage::Fit::Fill:
            target = size();
            break;
        case AppCachedImage::Fit::Contain:
            target = source.scaled(size(), Qt::KeepAspectRatio);
            break;
        case AppCachedImage::Fit::Cover:
            target = source.scaled(size(), Qt::KeepAspectRatioByExpanding);
            break;
        }
        const QRectF box((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(), target.height());
        if (m_radius > 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            // The clip follows the widget's rectangle, not the picture's, so a Contain picture
            // with empty margins can keep square corners.
            clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
            painter.setClipPath(clip);
        } else {
            painter.setClipRect(rect());
        }
        painter.drawImage(box, m_image);
    }

private:
    QImage m_image;
    AppCachedImage::Fit m_fit;
    qreal m_radius;
};

QWidget* loadingView(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* ring = new ProgressRing(20, 2, box);
    ring->setColor(AppContext::of(parent).colors().primary);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    return box;
}

// An explicit decode size is taken as pixels and used unchanged; a display size is logical and
// gets multiplied by the device ratio: 48 at 1.5 gives 72. With neither, that side sets no limit.
std::optional<int> decodeExtent(std::optional<int> decode, std::optional<int> shown, qreal ratio)
{
    if (decode)
        return decode;
    if (shown)
        return int(std::lround(*shown * ratio));
    return std::nullopt;
}

} // namespace

// Only web addresses are fetched: a file:, data: or other scheme from a
// record is never loaded and shows as an image that cannot be shown.
static QString webOnly(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? url : QString();
}

AppCachedImage::AppCachedImage(const std::optional<QString>& reference, Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_url(webOnly(resolveMediaUrl(reference)))
{
    setObjectName(QStringLiteral("appCachedImage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_options.width)
        setFixedWidth(*m_options.width);
    if (m_options.height)
        setFixedHeight(*m_options.height);

    // Ends here without setState(), so no stateChanged is emitted. With no fallback view the
    // widget collapses to nothing, overriding any width or height fixed above.
    if (m_url.isEmpty()) {
        if (m_options.errorView)
            showView(m_options.errorView());
        else if (m_options.placeholder)
            showView(m_options.placeholder());
        else
            setFixedSize(0, 0);
        return;
    }
    start();
}

AppCachedImage::~AppCachedImage()
{
    // A late reply must not reach a widget that is gone.
    if (QNetworkReply* reply = m_reply) {
        // Disconnecting comes first because abort() emits finished() at once, which would run
        // onFinished() during destruction.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QNetworkAccessManager* AppCachedImage::network()
{
    // The manager belongs to the application object. QPointer turns null when that is destroyed,
    // so a later application object gets a new manager instead of a dangling one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        auto* cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
        cache->setMaximumCacheSize(diskCacheBytes);
        manager->setCache(cache);
    }
    return manager;
}

// Options override the current view's hint side by side, so a width alone still leaves the height
// to the content.
QSize AppCachedImage::sizeHint() const
{
    if (m_state == State::Empty && !m_current)
        return {0, 0};
    QSize hint = m_current ? m_current->sizeHint() : QSize(0, 0);
    if (m_options.width)
        hint.setWidth(*m_options.width);
    if (m_options.height)
        hint.setHeight(*m_options.height);
    return hint.expandedTo(QSize(0, 0));
}

void AppCachedImage::start()
{
    setState(State::Loading);
    showView(m_options.placeholder ? m_options.placeholder() : loadingView(this));
    QNetworkRequest request{QUrl(m_url)};
    // A cached copy is used even when it is stale; the network is asked only when there is none.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    m_reply = network()->get(request);
    m_body = CappedBody::attach(m_reply, AnswerLimits::current().image);
    connect(m_reply, &QNetworkReply::finished, this, &AppCachedImage::onFinished);
}

void AppCachedImage::onFinished()
{
    QNetworkReply* reply = m_reply;
    CappedBody* capped = std::exchange(m_body, nullptr);
    // Cleared before anything else so that the destructor no longer touches a reply that is
    // already scheduled for deletion.
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    // A picture past the limit was aborted: it fails here like any broken one.
    if (reply->error() != QNetworkReply::NoError) {
        showFailure();
        return;
    }
    QByteArray body = capped->take();
    // QBuffer reads from body itself, not from a copy, so body must stay alive and unchanged until
    // the reader is done.
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    setImageFormatFromBytes(reader, body);
    reader.setAutoTransform(true);
    // The size comes from the image header where the format allows it. Setting the target before
    // read() avoids keeping a full-size picture in memory.
    if (const QSize target = decodeSizeFor(reader.size()); target.isValid())
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) {
        showFailure();
        return;
    }
    m_image = image;
    // QImage shares its pixels, so keeping m_image as well costs no second copy.
    auto* view = new ImageView(std::move(image), m_options.fit, m_options.cornerRadius, this);
    showView(view);
    // Set after the view is in place, so listeners already find the picture and its size hint.
    setState(State::Loaded);
    if (m_options.fadeIn.count() > 0) {
        auto* effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(0.0);
        view->setGraphicsEffect(effect);
        // Owned by the effect, which the view owns: replacing the view during the fade ends the
        // animation too.
        auto* fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(int(m_options.fadeIn.count()));
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // The effect costs a repaint through an offscreen buffer: drop it once opaque.
        connect(fade, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
        fade->start();
    }
}

// The placeholder factory is called again here, because showView() discards the widget made for
// loading.
void AppCachedImage::showFailure()
{
    QWidget* view = nullptr;
    if (m_options.errorView)
        view = m_options.errorView();
    else if (m_options.placeholder)
        view = m_options.placeholder();
    else
        view = new AppIconView(QStringLiteral("broken_image"), 24, AppContext::of(this).colors().onSurfaceVariant);
    showView(view);
    setState(State::Failed);
}

// Takes over the view and retires the previous one. The old view is hidden immediately, since
// deleteLater() keeps it alive until the event loop runs again.
void AppCachedImage::showView(QWidget* view)
{
    if (m_current) {
        layout()->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = view;
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
        // An icon stays centred at its own size; an empty alignment lets other views fill the
        // whole area.
        layout()->setAlignment(view, qobject_cast<AppIconView*>(view) ? Qt::AlignCenter : Qt::Alignment());
        view->show();
    }
    // The size hint depends on the current child, so parent layouts have to ask again.
    updateGeometry();
}

void AppCachedImage::setState(State state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so a slot that causes another change compares against the new
    // state.
    m_state = state;
    emit stateChanged(state);
}

// A 4000x3000 image shown at 200x200 with ratio 2 has limits of 400x400: the scales are 0.1 and
// 0.133, the larger wins, and the result is 533x400. An invalid size tells onFinished() to decode
// at full size.
QSize AppCachedImage::decodeSizeFor(const QSize& original) const
{
    const qreal ratio = devicePixelRatioF();
    const auto width = decodeExtent(m_options.decodeWidth, m_options.width, ratio);
    const auto height = decodeExtent(m_options.decodeHeight, m_options.height, ratio);
    if ((!width && !height) || !original.isValid() || original.isEmpty())
        return {};
    // Keep the aspect ratio and cover both limits; never enlarge.
    const qreal sx = width ? qreal(*width) / original.width() : 0;
    const qreal sy = height ? qreal(*height) / original.height() : 0;
    // A side without a limit counts as 0, so the other side alone decides.
    const qreal scale = qMax(sx, sy);
    if (scale <= 0 || scale >= 1)
        return {};
    // Rounding could take a very thin image to 0 pixels: a height of 1 at scale 0.1 rounds to 0
    // and is raised to 1.
    return QSize(qMax(1, int(std::lround(original.width() * scale))), qMax(1, int(std::lround(original.height() * scale))));
}

} // namespace orvanta

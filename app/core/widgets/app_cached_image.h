#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvanta {

class CappedBody;

enum class ImageFit { Contain, Cover, Fill };

struct CachedImageOptions
{
    ImageFit fit = ImageFit::Contain;
    std::optional<int> width;
    std::optional<int> height;
    // Builders, since each view is made only when it is needed.
    std::function<QWidget*()> placeholder;
    std::function<QWidget*()> errorView;
    std::optional<int> decodeWidth;
    std::optional<int> decodeHeight;
    std::chrono::milliseconds fadeIn{200};
    // The loaded picture's corners; its placeholder and error views round their own.
    qreal cornerRadius = 0;
};

// A network image through a disk cache, decoded no larger than it is shown.
// A reference that resolves to nothing shows the error view, else the
// placeholder, else takes no space and sends no request.
class AppCachedImage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppCachedImage)

public:
    using Fit = ImageFit;
    using Options = CachedImageOptions;
    enum class State { Empty, Loading, Loaded, Failed };

    explicit AppCachedImage(const std::optional<QString>& reference, Options options = {}, QWidget* parent = nullptr);
    ~AppCachedImage() override;

    QString url() const { return m_url; }
    State state() const { return m_state; }
    const QImage& image() const { return m_image; }
    // The view on screen for the current state (nullptr when none).
    QWidget* currentView() const { return m_current; }

    // The manager every image loads through, with its disk cache.
    static QNetworkAccessManager* network();

    QSize sizeHint() const override;

signals:
    void stateChanged(orvanta::AppCachedImage::State state);

private:
    void start();
    void onFinished();
    void showView(QWidget* view);
    void setState(State state);
    void showFailure();
    QSize decodeSizeFor(const QSize& original) const;

    Options m_options;
    QString m_url;
    State m_state = State::Empty;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
    CappedBody* m_body = nullptr; // owned by m_reply
    QPointer<QWidget> m_current;
};

} // namespace orvanta

#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace orvanta {
class AppCachedImage;
class CoverImageView;
} // namespace orvanta

namespace orvanta::channels {

// The post as a channel would show it: a dark Telegram-like or a light
// Bale-like card with the picture, the text and the button under it.
class ChannelPostPreview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelPostPreview)

public:
    static constexpr int maxCardWidth = 420;
    static constexpr int imageHeight = 220;

    explicit ChannelPostPreview(QWidget* parent = nullptr);

    // "telegram" or "bale".
    void setPlatform(const QString& platform);
    QString platform() const { return m_platform; }
    // A picked photo wins over a stored image's address.
    void setImage(const QImage& picked, const std::optional<QString>& url);
    void setText(const QString& body);
    // An empty label hides the button bar.
    void setButtonLabel(const QString& label);

    QPushButton* telegramButton() const { return m_telegram; }
    QPushButton* baleButton() const { return m_bale; }
    QPushButton* backButton() const { return m_back; }
    QLabel* textLabel() const { return m_text; }
    QLabel* buttonBar() const { return m_buttonBar; }
    CoverImageView* photoView() const { return m_photo; }
    QWidget* card() const { return m_card; }

signals:
    void platformChosen(const QString& platform);
    void backRequested();

private:
    void restyle();

    QString m_platform = QStringLiteral("telegram");
    QString m_body;
    QString m_imageUrl;
    QPushButton* m_telegram;
    QPushButton* m_bale;
    QWidget* m_card;
    CoverImageView* m_photo;
    AppCachedImage* m_remote = nullptr;
    QLabel* m_text;
    QLabel* m_buttonBar;
    QPushButton* m_back;
};

} // namespace orvanta::channels

/*
 * Draws the preview as a card made of an optional picture, the text and a button bar, with two
 * platform buttons above it and a back button below. The setters keep their input in members or
 * child widgets, and restyle() rebuilds everything that depends on the platform or the text from
 * m_platform and m_body. The platform buttons and the back button just emit signals, so the owner
 * answers platformChosen by calling setPlatform(). The picture comes either from m_photo, which is
 * hidden when unused, or from m_remote, which is created for an address and deleted when it no
 * longer applies.
 */
#include "features/channels/channel_post_preview.h"

#include "core/widgets/app_cached_image.h"
#include "core/widgets/cover_image_view.h"
#include "core/widgets/ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

struct Look
{
    QColor card, text, buttonBack, buttonText;
};

// Falls back to the dark look for every value other than "bale", so an unexpected platform still
// gets a full set of colours.
Look lookOf(const QString& platform)
{
    if (platform == QLatin1String("bale"))
        return {QColor(0xFF, 0xFF, 0xFF), QColor(0x1F, 0x29, 0x33), QColor(0xD7, 0xF2, 0xEE), QColor(0x00, 0x79, 0x6B)};
    return {QColor(0x17, 0x21, 0x2B), QColor(0xFF, 0xFF, 0xFF), QColor(0x2B, 0x52, 0x78), QColor(0xE3, 0xF2, 0xFD)};
}

} // namespace

// The picture, text and bar start without a parent and are handed to m_card before they join its
// layout; from then on the card owns them.
ChannelPostPreview::ChannelPostPreview(QWidget* parent)
    : QWidget(parent)
    , m_telegram(ui::button(QStringLiteral("تلگرام"), ui::ButtonKind::outlined, {}, this))
    , m_bale(ui::button(QStringLiteral("بله"), ui::ButtonKind::outlined, {}, this))
    , m_card(new QFrame(this))
    , m_photo(new CoverImageView({}, 12))
    , m_text(new QLabel)
    , m_buttonBar(new QLabel)
    , m_back(ui::button(QStringLiteral("بازگشت به ویرایش فیلدها"), ui::ButtonKind::text, QStringLiteral("edit"), this))
{
    setObjectName(QStringLiteral("channelPostPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* heading = new QHBoxLayout;
    heading->addWidget(ui::label(QStringLiteral("پیش\u200Cنمایش خروجی پست در کانال"), ui::TextStyle::titleMedium, this), 1);
    for (QPushButton* segment : {m_telegram, m_bale}) {
        segment->setCheckable(true);
        heading->addWidget(segment);
    }
    m_telegram->setObjectName(QStringLiteral("previewTelegram"));
    m_bale->setObjectName(QStringLiteral("previewBale"));
    // A click toggles a checkable button by itself, even the one already chosen. The owner has to
    // call setPlatform() in reply, because restyle() is what puts both check marks back in line
    // with m_platform.
    connect(m_telegram, &QPushButton::clicked, this, [this] { emit platformChosen(QStringLiteral("telegram")); });
    connect(m_bale, &QPushButton::clicked, this, [this] { emit platformChosen(QStringLiteral("bale")); });
    column->addLayout(heading);

    m_card->setObjectName(QStringLiteral("previewCard"));
    m_card->setMaximumWidth(maxCardWidth);
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);
    m_photo->setObjectName(QStringLiteral("previewPhoto"));
    m_photo->setFixedHeight(imageHeight);
    m_photo->setParent(m_card);
    card->addWidget(m_photo);
    m_text->setObjectName(QStringLiteral("previewText"));
    m_text->setParent(m_card);
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setContentsMargins(14, 12, 14, 12);
    card->addWidget(m_text);
    m_buttonBar->setObjectName(QStringLiteral("previewButton"));
    m_buttonBar->setParent(m_card);
    // Plain text keeps a label that happens to contain markup from being rendered as such.
    m_buttonBar->setTextFormat(Qt::PlainText);
    m_buttonBar->setAlignment(Qt::AlignCenter);
    m_buttonBar->setFixedHeight(40);
    card->addWidget(m_buttonBar);
    column->addWidget(m_card, 0, Qt::AlignHCenter);
    // Gives qMin(420, 300) = 300, so the card can grow between 300 and 420 pixels wide.
    m_card->setMinimumWidth(qMin(maxCardWidth, 300));
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(m_back, 0, Qt::AlignHCenter);
    connect(m_back, &QPushButton::clicked, this, &ChannelPostPreview::backRequested);
    column->addStretch(1);
    // Brings the empty state about through the setters themselves: placeholder text, no button bar
    // and no picture.
    setText({});
    setButtonLabel({});
    setImage({}, std::nullopt);
    restyle();
}

void ChannelPostPreview::setPlatform(const QString& platform)
{
    // Keeps m_platform to two values, so restyle() checks exactly one of the two buttons.
    m_platform = platform == QLatin1String("bale") ? platform : QStringLiteral("telegram");
    restyle();
}

// Ends in one of three states: the picked photo, a remote image, or no picture. m_imageUrl is
// non-empty exactly while m_remote exists, and both exits that drop the remote image keep it that
// way.
void ChannelPostPreview::setImage(const QImage& picked, const std::optional<QString>& url)
{
    if (!picked.isNull()) {
        delete m_remote;
        // The pointer must be cleared after the delete, since the next call tests it and may
        // delete it again.
        m_remote = nullptr;
        m_imageUrl.clear();
        m_photo->setImage(picked);
        m_photo->show();
        return;
    }
    m_photo->setImage({});
    m_photo->hide();
    const QString wanted = url.value_or(QString());
    // Returns early when the address hasn't changed, so repeated calls from a form being edited
    // don't rebuild the image widget. With no address and none before, there is nothing to do
    // either.
    if (wanted == m_imageUrl && (m_remote || wanted.isEmpty()))
        return;
    delete m_remote;
    m_remote = nullptr;
    m_imageUrl = wanted;
    if (wanted.isEmpty())
        return;
    AppCachedImage::Options options;
    options.fit = AppCachedImage::Fit::Cover;
    options.height = imageHeight;
    options.width = maxCardWidth;
    m_remote = new AppCachedImage(wanted, options, m_card);
    m_remote->setObjectName(QStringLiteral("previewRemoteImage"));
    m_remote->setFixedHeight(imageHeight);
    // Index 0 puts the image above the hidden m_photo, the text and the bar. The cast holds
    // because the constructor gave m_card a QVBoxLayout.
    static_cast<QVBoxLayout*>(m_card->layout())->insertWidget(0, m_remote);
}

void ChannelPostPreview::setText(const QString& body)
{
    // The raw text is kept because the label's HTML has the text colour written into it and must
    // be rebuilt when the platform changes.
    m_body = body;
    restyle();
}

void ChannelPostPreview::setButtonLabel(const QString& label)
{
    m_buttonBar->setText(label);
    m_buttonBar->setVisible(!label.isEmpty());
}

void ChannelPostPreview::restyle()
{
    const Look look = lookOf(m_platform);
    // setChecked() doesn't emit clicked, so this can't loop back through platformChosen.
    m_telegram->setChecked(m_platform == QLatin1String("telegram"));
    m_bale->setChecked(m_platform == QLatin1String("bale"));
    for (QPushButton* segment : {m_telegram, m_bale}) {
        // Qt doesn't re-evaluate style sheet rules when a dynamic property changes, hence the
        // repolish after it.
        segment->setProperty("variant", segment->isChecked() ? QStringLiteral("tonal") : QStringLiteral("outlined"));
        ui::repolish(segment);
    }
    // The object name in the selector confines the border to the card; QLabel derives from QFrame,
    // so a bare QFrame rule would also frame the labels inside.
    m_card->setStyleSheet(QStringLiteral("QFrame#previewCard { background-color: %1; border-radius: 12px; border: 1px solid %2; }")
                              .arg(look.card.name(), look.buttonBack.name()));
    // Rich text only for the line height; what was typed is escaped.
    const QString shown = m_body.isEmpty() ? QStringLiteral("متن پست اینجا قرار می\u200Cگیرد...") : m_body;
    // Escaping has to come before the line breaks are inserted, or the break tags would be escaped
    // too and show as text. Passing both values to one arg() call also keeps a "%1" typed in the
    // post from being taken as a placeholder.
    m_text->setText(QStringLiteral("<div style=\"font-size:14pt; line-height:160%; color:%1\">%2</div>")
                        .arg(look.text.name(), shown.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))));
    m_buttonBar->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-bottom-left-radius: 12px;"
                                              " border-bottom-right-radius: 12px; }")
                                   .arg(look.buttonBack.name(), look.buttonText.name()));
}

} // namespace orvanta::channels

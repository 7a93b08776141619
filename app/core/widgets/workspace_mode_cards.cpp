/*
 * Draws two clickable cards, of which the one for the current mode is highlighted. A click travels
 * from the card to the chooser's callback and changes no highlight by itself; the highlight moves
 * when setSelected() on the chooser passes the new state to both cards. Each card keeps its own
 * selected flag, from which applyColours() sets the text colours and the check mark, and
 * paintEvent() the background and border.
 */
#include "core/widgets/workspace_mode_cards.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/card_clicks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvanta {

namespace {

constexpr int cardRadius = 16;

// Changes one role in a copy of the label's palette, so its other colours stay as they were.
void setLabelColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A mode other than instagramDm gets the texts of the full card, here and in descriptionOf().
QString titleOf(WorkspaceMode mode)
{
    return mode == WorkspaceMode::instagramDm ? QStringLiteral("حالت فقط اینستاگرام") : QStringLiteral("همه امکانات");
}

QString descriptionOf(WorkspaceMode mode)
{
    return mode == WorkspaceMode::instagramDm
               ? QStringLiteral("خانه اینستاگرام، اینباکس، پاسخ کلیدواژه، کامنت\u200cها، خرید خودکار، منوی شروع و ویترین.")
               : QStringLiteral("اینستاگرام، تلگرام، بله، وردپرس، سفارش، انبار و داشبورد فروش — همه در یک پنل.");
}

} // namespace

WorkspaceModeCard::WorkspaceModeCard(WorkspaceMode mode, const QString& icon, QWidget* parent)
    : QAbstractButton(parent)
    , m_mode(mode)
{
    setObjectName(mode == WorkspaceMode::instagramDm ? QStringLiteral("workspaceModeCardInstagram")
                                                     : QStringLiteral("workspaceModeCardFull"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::takeClicksAnywhere(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    const AppColors& colors = AppContext::of(this).colors();
    m_icon = new AppIconView(icon, 28, colors.primary, AppAssets::IconStyle::Outlined, this);
    m_check = new AppIconView(QStringLiteral("check_circle"), 22, colors.primary, AppAssets::IconStyle::Filled, this);
    m_title = new QLabel(titleOf(mode), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setProperty("textStyle", QStringLiteral("titleSmall"));
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_description = new QLabel(descriptionOf(mode), this);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    m_description->setProperty("textStyle", QStringLiteral("bodySmall"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    // Has to come after the labels and the check mark are created, since it uses them all.
    applyColours();
}

// Selecting the same state again costs no repaint. The explicit update() is for the background and
// border, which paintEvent() picks from m_selected.
void WorkspaceModeCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    applyColours();
    update();
}

void WorkspaceModeCard::applyColours()
{
    const AppColors& colors = AppContext::of(this).colors();
    setLabelColour(m_title, m_selected ? colors.onPrimaryContainer : colors.onSurface);
    setLabelColour(m_description, m_selected ? colors.onPrimaryContainer : colors.onSurfaceVariant);
    m_check->setVisible(m_selected);
    // Keeps the row's height when the mark hides.
    QSizePolicy policy = m_check->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_check->setSizePolicy(policy);
}

// Paints just the background and the border; the icons and labels are child widgets that draw
// themselves on top.
void WorkspaceModeCard::paintEvent(QPaintEvent*)
{
    const AppColors& colors = AppContext::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, cardRadius, cardRadius);
    painter.fillPath(path, m_selected ? colors.primaryContainer : colors.surface);
    QPen pen(m_selected ? colors.primary : colors.outlineVariant, m_selected ? 1.5 : 1);
    // Focus replaces either border, so the keyboard position also shows on a selected card: 2 wide
    // instead of 1.5.
    if (hasFocus())
        pen = QPen(colors.primary, 2);
    painter.setPen(pen);
    painter.drawPath(path);
}

WorkspaceModeCards::WorkspaceModeCards(WorkspaceMode selected, std::function<void(WorkspaceMode)> onChanged,
                                       QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_onChanged(std::move(onChanged))
    , m_instagram(new WorkspaceModeCard(WorkspaceMode::instagramDm, QStringLiteral("photo_camera"), this))
    , m_full(new WorkspaceModeCard(WorkspaceMode::full, QStringLiteral("storefront"), this))
{
    setObjectName(QStringLiteral("workspaceModeCards"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_instagram);
    column->addWidget(m_full);
    for (WorkspaceModeCard* card : {m_instagram, m_full}) {
        // Only reports the mode. The owner decides whether it takes effect and then calls
        // setSelected(); until then the old card stays marked.
        connect(card, &QAbstractButton::clicked, this, [this, card] {
            // Told on every tap, also of the card already selected.
            if (m_onChanged)
                m_onChanged(card->mode());
        });
    }
    // Both cards start unselected, so this marks the first choice, without calling m_onChanged.
    setSelected(selected);
}

// Both cards are set from the same mode, so marking one clears the other.
void WorkspaceModeCards::setSelected(WorkspaceMode mode)
{
    m_selected = mode;
    m_instagram->setSelected(mode == WorkspaceMode::instagramDm);
    m_full->setSelected(mode == WorkspaceMode::full);
}

WorkspaceModeCard* WorkspaceModeCards::card(WorkspaceMode mode) const
{
    return mode == WorkspaceMode::instagramDm ? m_instagram : m_full;
}

} // namespace orvanta

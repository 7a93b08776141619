/*
 * Lets the user type or paste an API key and hands it back to whoever pushed the page. Enter in
 * the field and a click on the confirm button both lead to onKeyDetected, which trims the text and
 * pops the page with the key as its result. Blank text leaves the page open, and a closed flag
 * keeps a second trigger from popping again.
 */
#include "features/order_documents/api_key_entry_page.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/navigator.h"
#include "core/widgets/ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::order_documents {

ApiKeyEntryPage::ApiKeyEntryPage(QWidget* parent)
    : AppPage(QStringLiteral("اسکن یا ورود API Key"), parent)
    , m_field(new QLineEdit)
    , m_confirm(ui::button(QStringLiteral("تأیید"), ui::ButtonKind::filled))
{
    setObjectName(QStringLiteral("apiKeyEntryPage"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the equal one after the note centre the icon and texts in the free height,
    // which keeps the field and its button at the bottom.
    column->addStretch(1);

    auto* icon = new QLabel(body);
    icon->setPixmap(AppAssets::icon(QStringLiteral("key"), AppAssets::IconStyle::Outlined,
                                    AppContext::of(this).colors().primary)
                        .pixmap(56, 56));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel* heading = ui::label(QStringLiteral("ورود کلید در نسخه دسکتاپ"), ui::TextStyle::titleMedium, body);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* note = ui::mutedLabel(QStringLiteral("اسکنر دوربین روی این سیستم\u200Cعامل پشتیبانی نمی\u200Cشود. "
                                                 "لطفاً کلید را در کادر زیر پیست یا وارد کنید."),
                                  ui::TextStyle::bodyMedium, body);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);

    column->addWidget(ui::fieldLabel(QStringLiteral("ورود دستی یا پیست API Key"), body));
    m_field->setParent(body);
    m_field->setObjectName(QStringLiteral("apiKeyEntryField"));
    // Set on the field itself, so a key reads left to right whatever direction the page around it
    // has.
    m_field->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_field);
    m_confirm->setParent(body);
    m_confirm->setObjectName(QStringLiteral("apiKeyConfirmButton"));
    column->addWidget(m_confirm);

    connect(m_field, &QLineEdit::returnPressed, this, [this] { onKeyDetected(m_field->text()); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { onKeyDetected(m_field->text()); });
    setContent(body);
    state().setContent();
}

void ApiKeyEntryPage::onKeyDetected(const QString& text)
{
    const QString key = text.trimmed();
    // Trimming comes first, so a text of spaces only counts as empty and the user can try again.
    if (key.isEmpty() || m_closed)
        return;
    // Set before the pop, so a further Enter or click while the page is closing returns above.
    m_closed = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, key);
}

} // namespace orvanta::order_documents

#include "features/helpdesk/faq_dialogs.h"

#include "core/widgets/page_actions.h"

#include "core/session/session_state.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::helpdesk {

namespace {

QString faqIdSegment(qint64 id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
}

// Absent counts as active; only exactly false is off.
bool isActive(const Json& record)
{
    return json::field(record, "is_active") != Json(false);
}

} // namespace

FaqCategoryDialog::FaqCategoryDialog(QWidget* parent, SessionState& session, const Json& category)
    : AppDialog(parent, QStringLiteral("faqCategoryDialog"), category.is_null() ? QStringLiteral("دسته جدید") : QStringLiteral("ویرایش دسته"))
    , m_session(session)
    , m_actions(new PageActions(this))
    , m_id(category.is_null() ? std::nullopt : json::readId(json::field(category, "id")))
    , m_title(new QLineEdit(json::text(category, "title")))
    , m_fieldError(ui::errorLabel())
{
    ui::rightToLeftDialog(this);
    m_title->setObjectName(QStringLiteral("categoryTitle"));
    followTypedDirection(m_title);
    body()->addWidget(ui::faLabel(QStringLiteral("عنوان دسته"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_title);
    body()->addWidget(m_fieldError);
    if (!category.is_null()) {
        m_active = new QCheckBox(QStringLiteral("دسته فعال است"), this);
        m_active->setObjectName(QStringLiteral("categoryActive"));
        m_active->setChecked(isActive(category));
        body()->addWidget(m_active);
    }
    addConfirmActions(category.is_null() ? QStringLiteral("ایجاد") : QStringLiteral("ذخیره"));
    finishButtons();
    setSubmit([](AppDialog* dialog) { return static_cast<FaqCategoryDialog*>(dialog)->submit(); });
    m_title->setFocus();
}

FaqCategoryDialog::~FaqCategoryDialog() = default;

OwnedTask<bool> FaqCategoryDialog::submit()
{
    const QString title = m_title->text().trimmed();
    m_fieldError->setText(title.isEmpty() ? QStringLiteral("عنوان دسته را وارد کنید.") : QString());
    m_fieldError->setVisible(title.isEmpty());
    if (title.isEmpty()) {
        m_title->setFocus();
        co_return false;
    }
    const QString path = m_id ? QStringLiteral("/faq/categories/") + faqIdSegment(*m_id) : QString();
    const Json body = m_id ? Json{{"title", json::toStd(title)}, {"is_active", m_active && m_active->isChecked()}}
                           : Json{{"title", json::toStd(title)}};
    const std::optional<Json> saved = co_await m_actions->run(
        {.request = [this, path, body] { return path.isEmpty() ? m_session.api().post(QStringLiteral("/faq/categories"), body) : m_session.api().patch(path, body); },
         .reload = false,
         .onFailure = failureHandler()});
    co_return saved.has_value();
}

FaqArticleDialog::FaqArticleDialog(QWidget* parent, SessionState& session, qint64 categoryId, const Json& article)
    : AppDialog(parent, QStringLiteral("faqArticleDialog"),
                article.is_null() ? QStringLiteral("پرسش و پاسخ جدید") : QStringLiteral("ویرایش پرسش و پاسخ"))
    , m_session(session)
    , m_actions(new PageActions(this))
    , m_categoryId(categoryId)
    , m_id(article.is_null() ? std::nullopt : json::readId(json::field(article, "id")))
    , m_question(new QLineEdit(json::text(article, "question")))
    , m_answer(new QPlainTextEdit(json::text(article, "answer")))
    , m_fieldError(ui::errorLabel())
{
    ui::rightToLeftDialog(this);
    m_question->setObjectName(QStringLiteral("articleQuestion"));
    followTypedDirection(m_question);
    m_answer->setObjectName(QStringLiteral("articleAnswer"));
    m_answer->setTabChangesFocus(true);
    followTypedDirection(m_answer);
    m_answer->setMaximumHeight(4 * m_answer->fontMetrics().lineSpacing() + 24);
    body()->addWidget(ui::faLabel(QStringLiteral("سؤال"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_question);
    body()->addWidget(ui::faLabel(QStringLiteral("پاسخ کامل"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_answer);
    body()->addWidget(m_fieldError);
    if (!article.is_null()) {
        m_active = new QCheckBox(QStringLiteral("مقاله فعال است"), this);
        m_active->setObjectName(QStringLiteral("articleActive"));
        m_active->setChecked(isActive(article));
        body()->addWidget(m_active);
    }
    addConfirmActions(article.is_null() ? QStringLiteral("ایجاد") : QStringLiteral("ذخیره"));
    finishButtons();
    setSubmit([](AppDialog* dialog) { return static_cast<FaqArticleDialog*>(dialog)->submit(); });
    m_question->setFocus();
}

FaqArticleDialog::~FaqArticleDialog() = default;

OwnedTask<bool> FaqArticleDialog::submit()
{
    const QString question = m_question->text().trimmed();
    const QString answer = m_answer->toPlainText().trimmed();
    const QString missing = question.isEmpty() ? QStringLiteral("متن سؤال را وارد کنید.")
                            : answer.isEmpty() ? QStringLiteral("متن پاسخ را وارد کنید.")
                                               : QString();
    m_fieldError->setText(missing);
    m_fieldError->setVisible(!missing.isEmpty());
    if (!missing.isEmpty()) {
        (question.isEmpty() ? static_cast<QWidget*>(m_question) : m_answer)->setFocus();
        co_return false;
    }
    const QString path = m_id ? QStringLiteral("/faq/articles/") + faqIdSegment(*m_id) : QString();
    const Json body = m_id ? Json{{"question", json::toStd(question)}, {"answer", json::toStd(answer)}, {"is_active", m_active && m_active->isChecked()}}
                           : Json{{"faq_category_id", m_categoryId}, {"question", json::toStd(question)}, {"answer", json::toStd(answer)}};
    const std::optional<Json> saved = co_await m_actions->run(
        {.request = [this, path, body] { return path.isEmpty() ? m_session.api().post(QStringLiteral("/faq/articles"), body) : m_session.api().patch(path, body); },
         .reload = false,
         .onFailure = failureHandler()});
    co_return saved.has_value();
}

} // namespace orvanta::helpdesk

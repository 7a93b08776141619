#pragma once

#include "core/json.h"
#include "core/widgets/app_dialog.h"

#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace orvanta {
class PageActions;
class SessionState;
} // namespace orvanta

namespace orvanta::helpdesk {

// A new FAQ category, or one to rename and switch on or off. It stays open
// with what was typed and the refusal until the save succeeds.
class FaqCategoryDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FaqCategoryDialog)

public:
    // `category` null: a new one.
    // `actions`: the page's, which keep a create whose answer was lost
    // unsettled after the dialog; `known`: the categories the page listed
    // (null when it showed only some).
    FaqCategoryDialog(QWidget* parent, SessionState& session, const Json& category, PageActions& actions, Json known);
    ~FaqCategoryDialog() override;

    QLineEdit* titleField() const { return m_title; }
    QCheckBox* activeSwitch() const { return m_active; }
    QLabel* fieldError() const { return m_fieldError; }

private:
    OwnedTask<bool> submit();

    SessionState& m_session;
    PageActions& m_actions;
    Json m_known;
    std::optional<qint64> m_id;
    QLineEdit* m_title;
    QCheckBox* m_active = nullptr;
    QLabel* m_fieldError;
};

// A question and its answer in a category, new or edited.
class FaqArticleDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FaqArticleDialog)

public:
    // `article` null: a new one in the category.
    FaqArticleDialog(QWidget* parent, SessionState& session, qint64 categoryId, const Json& article, PageActions& actions, Json known);
    ~FaqArticleDialog() override;

    QLineEdit* questionField() const { return m_question; }
    QPlainTextEdit* answerField() const { return m_answer; }
    QCheckBox* activeSwitch() const { return m_active; }
    QLabel* fieldError() const { return m_fieldError; }

private:
    OwnedTask<bool> submit();

    SessionState& m_session;
    PageActions& m_actions;
    Json m_known;
    qint64 m_categoryId;
    std::optional<qint64> m_id;
    QLineEdit* m_question;
    QPlainTextEdit* m_answer;
    QCheckBox* m_active = nullptr;
    QLabel* m_fieldError;
};

} // namespace orvanta::helpdesk

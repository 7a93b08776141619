#pragma once

#include "core/json.h"

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orvanta::helpdesk {

// One FAQ category: folder icon, title, article count, edit and delete; its
// articles are built only once it is opened.
class FaqCategoryCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FaqCategoryCard)

public:
    struct Handlers
    {
        std::function<void(const Json& category)> editCategory;
        std::function<void(qint64 id)> deleteCategory;
        // The article is null for a new one.
        std::function<void(qint64 categoryId, const Json& article)> editArticle;
        std::function<void(qint64 id)> deleteArticle;
    };

    FaqCategoryCard(Json category, Handlers handlers, QWidget* parent = nullptr);
    ~FaqCategoryCard() override;

    // "N مقاله" with " (غیرفعال)" for an inactive category.
    static QString countLine(const Json& category);
    static bool isActive(const Json& category);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    const Json& category() const { return m_category; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }
    QWidget* articles() const { return m_articles; }

private:
    void buildArticles();

    Json m_category;
    Handlers m_handlers;
    bool m_expanded = false;
    QLabel* m_title;
    QLabel* m_count;
    QToolButton* m_toggle;
    QToolButton* m_edit;
    QToolButton* m_delete;
    QWidget* m_articles = nullptr;
    QVBoxLayout* m_column;
};

} // namespace orvanta::helpdesk

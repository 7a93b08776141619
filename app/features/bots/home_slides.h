#pragma once

#include "core/json.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvanta::bots::home {

// A slide as the home page edits it: "id", "type", "product_id" (or null),
// "product_name" (or null), and the texts "title", "caption", "image_url",
// "button_label" and "url" as typed.
Json slideOf(const Json& record, const Json& earlier);
// A local id "[#" + five lower-case hex digits + "]" that no slide of the
// list has yet.
QString newLocalId(const Json& slides);
// The slide as a save writes it, at its place in the list.
Json slideBody(const Json& slide, int position);
bool isProduct(const Json& slide);
bool isBanner(const Json& slide);
// "1. محصول — name": its place from 1, its kind and its name.
QString previewLine(int index, const Json& slide);

// One slide's card: its heading, the move and remove buttons, the product
// line and the text fields (the link only on a banner).
class SlideCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlideCard)

public:
    struct Actions
    {
        std::function<void(const QString& field, const QString& text)> edited;
        std::function<void()> moveUp;
        std::function<void()> moveDown;
        std::function<void()> remove;
        // Disables a control while the page writes.
        std::function<void(QWidget*)> guard;
    };

    SlideCard(const Json& slide, bool first, bool last, Actions actions, QWidget* parent = nullptr);

    QLineEdit* field(const QString& key) const;
    QPlainTextEdit* captionField() const { return m_caption; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    QPushButton* removeButton() const { return m_remove; }

private:
    QPlainTextEdit* m_caption = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace orvanta::bots::home

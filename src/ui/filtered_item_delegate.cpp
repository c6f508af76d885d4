#include "ui/filtered_item_delegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>

namespace trelvo::ui {
namespace {

// Sits on one editor and applies the rule to each key typed into it.
class KeyRuleFilter : public QObject {
 public:
  KeyRuleFilter(FilteredItemDelegate::Rule rule, const QModelIndex& index, QLineEdit* editor)
      : QObject(editor), rule_(std::move(rule)), index_(index), editor_(editor) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != editor_ || event->type() != QEvent::KeyPress) return false;
    const auto key = RuleKeyOf(*static_cast<QKeyEvent*>(event));
    if (!key) return false;
    const auto passed = rule_(index_, *key, editor_->text());
    if (!passed) return true;
    if (*passed == *key) return false;
    editor_->insert(QString::fromUcs4(&*passed, 1));
    return true;
  }

 private:
  FilteredItemDelegate::Rule rule_;
  QPersistentModelIndex index_;
  QLineEdit* editor_;
};

constexpr char kOriginalText[] = "trelvoOriginalText";
constexpr char kCell[] = "trelvoCell";

}  // namespace

std::optional<char32_t> RuleKeyOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return std::nullopt;  // editing keys, not typed characters
    default: break;
  }
  const QList<uint> chars = event.text().toUcs4();
  if (chars.isEmpty() || chars.front() == 0x7F) return std::nullopt;  // X11 gives Delete a text
  return static_cast<char32_t>(chars.front());
}

FilteredItemDelegate::FilteredItemDelegate(Rule rule, QObject* parent)
    : QStyledItemDelegate(parent), rule_(std::move(rule)) {}

QWidget* FilteredItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->installEventFilter(new KeyRuleFilter(rule_, index, line));
    line->setProperty(kOriginalText, index.data(Qt::EditRole));
    line->setProperty(kCell, QVariant::fromValue(QPersistentModelIndex(index)));
    // Every change of the text reaches the model at once, as the grid reports
    // each change of a cell: "Сохранить" lights up while typing, and a close in
    // the middle of an edit asks about it instead of losing it.
    connect(line, &QLineEdit::textChanged, line,
            [cell = QPersistentModelIndex(index)](const QString& text) {
              if (cell.isValid() && cell.data(Qt::EditRole).toString() != text)
                const_cast<QAbstractItemModel*>(cell.model())->setData(cell, text, Qt::EditRole);
            });
  }
  return editor;
}

bool FilteredItemDelegate::eventFilter(QObject* object, QEvent* event) {
  // The cell holds what is typed as it is typed: Escape puts back what it held
  // before the editor closes.
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    const auto cell = object->property(kCell).value<QPersistentModelIndex>();
    const QVariant original = object->property(kOriginalText);
    if (cell.isValid() && original.isValid() && cell.data(Qt::EditRole) != original)
      const_cast<QAbstractItemModel*>(cell.model())->setData(cell, original, Qt::EditRole);
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void FilteredItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // The model already holds what is being typed: setting it again would move the cursor.
  if (auto* line = qobject_cast<QLineEdit*>(editor);
      line && line->text() == index.data(Qt::EditRole).toString())
    return;
  QStyledItemDelegate::setEditorData(editor, index);
}

}  // namespace trelvo::ui

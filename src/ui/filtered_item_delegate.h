#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QKeyEvent;

namespace trelvo::ui {

// The key of a key press as the key rules see it (a typed character, or
// backspace, Enter, Escape), or nothing for keys that type no character:
// arrows, Delete, Tab and the like are left to the editor.
std::optional<char32_t> RuleKeyOf(const QKeyEvent& event);

// An item delegate whose line editors pass typed keys through a rule: a key the
// rule discards never reaches the editor, a key it changes is typed as the new one.
class FilteredItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using Rule = std::function<std::optional<char32_t>(const QModelIndex& index, char32_t key,
                                                     const QString& editor_text)>;

  FilteredItemDelegate(Rule rule, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  Rule rule_;
};

}  // namespace trelvo::ui

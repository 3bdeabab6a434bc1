// shell/news_list_model.h: TNewsListModel, the news list's item model: the thirteen sections
// of the rows of forms/news_rows.h, each cell read from its item when it is drawn (the model
// keeps no copy of any text), bold for rows that count as unread, strike-out for deleted and
// erased items, italic for items of another database; the texts of channels shown right to
// left are right-aligned and read right to left.
#pragma once

#include "forms/news_rows.h"
#include "settings/color_groups.h"
#include "shell/script_fonts.h"

#include <QAbstractItemModel>
#include <QIcon>

namespace qs {

class TNewsListModel : public QAbstractItemModel {
  Q_OBJECT

public:
  explicit TNewsListModel(QObject* parent = nullptr);

  // Fill shows the items (already filtered, in list order) as rows, sorted as the header says.
  void Fill(const std::vector<TNewsItemPtr>& items, const TNewsRowOptions& options);
  void Clear();
  // Add gives an arriving item its row (sorted at the next Resort).
  void Add(const TNewsItemPtr& item);
  // Remove takes an item's row out.
  void Remove(const TNewsItem* item);
  // Resort orders the rows again by the current sort, keeping persistent indexes.
  void Resort();
  // Repaint redraws every row (flags and dates may have changed).
  void Repaint();

  // SetColorGroups gives the labels whose colours the rows of labelled items take (the list
  // must live as long as the model; null: no colours).
  void SetColorGroups(const TColorGroups* groups) { fGroups = groups; }
  // SetFont gives the list's font; each row draws in it, or in a font that covers the script
  // of its channel's character set.
  void SetFont(const QFont& font) { fFonts.SetBase(font); }

  void SetSort(TNewsSection section, bool descending);
  TNewsSection SortSection() const { return fSortSection; }
  bool SortDescending() const { return fDescending; }

  const TNewsRows& Rows() const { return fRows; }
  TNewsRow* RowOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const TNewsRow* row, int column = 0) const;
  QModelIndex IndexOf(const TNewsItem* item) const { return IndexOf(fRows.Find(item)); }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void sort(int column, Qt::SortOrder order) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
  QVariant Text(const TNewsRow& row, TNewsSection section) const;
  QVariant Picture(const TNewsRow& row, TNewsSection section) const;

  // LabelColour is the colour the item's group gives for the role (foreground or background).
  QVariant LabelColour(const TNewsItem& item, int role) const;

  TNewsRows fRows;
  const TColorGroups* fGroups = nullptr;
  TScriptFonts fFonts;
  TNewsSection fSortSection = TNewsSection::Modified;
  bool fDescending = true;
  QIcon fUnread, fRead, fFlagged, fWatched, fComments, fOffline, fAttachment;
  // The not-downloaded pictures of enclosures and podcasts (the download states come with the
  // download manager).
  QIcon fEnclosure, fPodcast;
};

// kNewsMimeType carries dragged news rows inside the program.
inline constexpr const char* kNewsMimeType = "application/x-quillstream-news";

} // namespace qs

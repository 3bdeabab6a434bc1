// shell/newspaper_window.h: TfrmNewsPaper, the newspaper window: the news of a set of
// channels as one page, newest first, limited to the last days (News Age) and optionally to
// unread news, in a browser of its own. One window at most; it keeps its channel list until
// it is opened again, and its days, filter and placement between runs (section Newspaper,
// window "NewspaperForm").
#pragma once

#include <QMainWindow>

#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QSpinBox;

namespace qs {

class INewsFilter;
class TNodeItem;
class TframeNewsBrowser;
struct TNewsBrowserSetup;

class TfrmNewsPaper : public QMainWindow {
  Q_OBJECT

public:
  TfrmNewsPaper(TNewsBrowserSetup& setup, int maxNumber, QWidget* parent = nullptr);
  ~TfrmNewsPaper() override;

  // Open takes the channels and the main window's criterion, shows the window and renders.
  void Open(std::vector<TNodeItem*> channels, const INewsFilter* criterion);
  // Refresh renders the newspaper again for the chosen days and filter.
  void Refresh();
  // ApplySettings takes new preferences (the page's colours and fonts, the most news a page
  // shows) and renders an open newspaper again with them.
  void ApplySettings(int maxNumber);

  TframeNewsBrowser* Browser() const { return fBrowser; }
  QSpinBox* DaysBox() const { return fDays; }
  QComboBox* FilterBox() const { return fFilter; }

private:
  void Save();
  void FrameStatus();

  TframeNewsBrowser* fBrowser;
  QSpinBox* fDays;
  QComboBox* fFilter;
  QLabel* fStatus;
  QProgressBar* fGauge;
  int fMaxNumber;
  std::vector<TNodeItem*> fChannels;
  const INewsFilter* fCriterion = nullptr;
};

} // namespace qs

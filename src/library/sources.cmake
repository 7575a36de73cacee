list(APPEND ORVO_CORE_SOURCES
  library/ContentProtection.cpp library/ContentProtection.h
  library/DialogResult.h
  library/ExpiryNotice.cpp library/ExpiryNotice.h
  library/LibraryIndex.cpp library/LibraryIndex.h
  library/LibraryItemModel.cpp library/LibraryItemModel.h
  library/ParentalLock.cpp
  library/PlaylistChoice.cpp library/PlaylistChoice.h
  library/ViewerLists.cpp
  library/VisibleItems.cpp library/VisibleItems.h)
list(APPEND ORVO_UI_SOURCES
  library/HomeScreen.cpp library/HomeScreen.h library/HomeScreenActions.cpp
  library/HomeScreenNavigation.cpp library/HomeScreenOpener.cpp library/HomeScreenOpener.h
  library/IconGlyph.cpp library/IconGlyph.h
  library/ParentalPinDialog.cpp library/ParentalPinDialog.h
  library/PaymentRequestButton.cpp library/PaymentRequestButton.h
  library/PaymentRequestDialog.cpp library/PaymentRequestDialog.h)
list(APPEND ORVO_QML_FILES
  library/HomeDialogs.qml
  library/HomeScreenView.qml
  library/LibraryTile.qml
  library/MessagePanel.qml
  library/ParentalPinDialogView.qml
  library/PaymentRequestDialogView.qml
  library/ProductLogo.qml)
list(APPEND ORVO_UI_SOURCES
  library/EpisodeListModel.cpp library/EpisodeListModel.h
  library/EpisodeListScreen.cpp library/EpisodeListScreen.h)
list(APPEND ORVO_QML_FILES
  library/EpisodeListScreenView.qml)
list(APPEND ORVO_UI_SOURCES
  library/ItemOpener.cpp library/ItemOpener.h
  library/ItemOpenerHost.h)

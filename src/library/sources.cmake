# Files of this folder: see src/CMakeLists.txt.
list(APPEND ORVO_UI_SOURCES
  library/EpisodeListModel.cpp library/EpisodeListModel.h
  library/EpisodeListScreen.cpp library/EpisodeListScreen.h)
list(APPEND ORVO_QML_FILES
  library/EpisodeListScreenView.qml)
list(APPEND ORVO_UI_SOURCES
  library/ItemOpener.cpp library/ItemOpener.h
  library/ItemOpenerHost.h)

list(APPEND ORVO_CORE_SOURCES
  player/MediaTrack.h
  player/AttemptState.cpp player/AttemptState.h
  player/EngineLogLine.cpp player/EngineLogLine.h
  player/PlaybackMessages.cpp player/PlaybackMessages.h
  player/TrackMatching.cpp player/TrackMatching.h
  player/RequestHeaders.cpp player/RequestHeaders.h
  player/TimeText.cpp player/TimeText.h)
list(APPEND ORVO_UI_SOURCES
  player/MediaEngine.h player/PictureFit.h
  player/PlaybackActivity.h
  player/PlaybackSession.cpp player/PlaybackSession.h
  player/MpvHandle.cpp player/MpvHandle.h
  player/MpvLibrary.cpp player/MpvLibrary.h
  player/MpvMediaEngine.cpp player/MpvMediaEngine.h
  player/VideoRenderer.cpp player/VideoRenderer.h
  player/VideoView.cpp player/VideoView.h
  player/ChannelListModel.cpp player/ChannelListModel.h
  player/PreviewProgrammeModel.cpp player/PreviewProgrammeModel.h
  player/ControllerActivity.cpp player/ControllerActivity.h
  player/PlayerScreen.cpp player/PlayerScreen.h player/PlayerControls.cpp
  player/TrackListModel.cpp player/TrackListModel.h)
list(APPEND ORVO_QML_FILES
  player/PlayerScreenView.qml
  player/FullControlsLayout.qml
  player/LivePreviewLayout.qml
  player/VolumeControl.qml
  player/TrackSheet.qml
  player/PlayerErrorCard.qml
  player/PlayerButton.qml
  player/PlayerIcon.qml
  player/SubtitleText.qml
  player/PlayerKeys.js
  player/SpatialFocus.js)
# The QML type registration includes the headers of QML_ELEMENT classes by file name alone.
include_directories(${CMAKE_CURRENT_LIST_DIR})

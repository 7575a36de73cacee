list(APPEND ORVO_CORE_SOURCES
  player/MediaTrack.h
  player/RequestHeaders.cpp player/RequestHeaders.h)
list(APPEND ORVO_UI_SOURCES
  player/MediaEngine.h player/PictureFit.h
  player/MpvHandle.cpp player/MpvHandle.h
  player/MpvMediaEngine.cpp player/MpvMediaEngine.h)

list(APPEND ORVO_CORE_SOURCES
  catalog/PlaylistEntry.cpp catalog/PlaylistEntry.h)

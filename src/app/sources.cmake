list(APPEND ORVO_CORE_SOURCES
  app/SecureRandom.cpp app/SecureRandom.h)
list(APPEND ORVO_QML_FILES
  app/RootApp.qml)

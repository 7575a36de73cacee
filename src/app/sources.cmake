list(APPEND ORVO_CORE_SOURCES
  app/AppController.cpp app/AppController.h
  app/AppSettings.cpp
  app/ConfigurationRefresh.cpp
  app/DeviceIdentity.cpp app/DeviceIdentity.h
  app/HistoryList.cpp app/HistoryList.h
  app/OrderedStringSet.h
  app/PreferenceStore.cpp app/PreferenceStore.h
  app/SecureRandom.cpp app/SecureRandom.h
  app/SecureStore.cpp app/SecureStore.h)
list(APPEND ORVO_QML_FILES
  app/RootApp.qml)

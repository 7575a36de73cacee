list(APPEND ORVO_CORE_SOURCES
  app/AppController.cpp app/AppController.h
  app/AppSettings.cpp
  app/DeviceIdentity.cpp app/DeviceIdentity.h
  app/HistoryList.cpp app/HistoryList.h
  app/Localization.cpp app/Localization.h
  app/NextEmission.h
  app/OrderedStringSet.h
  app/PreferenceStore.cpp app/PreferenceStore.h
  app/SecretsLocation.cpp app/SecretsLocation.h
  app/SecureRandom.cpp app/SecureRandom.h
  app/SecureStore.cpp app/SecureStore.h)
list(APPEND ORVO_UI_SOURCES
  app/AppControllerQmlType.h
  app/ModalLayer.cpp app/ModalLayer.h
  app/ScreenStack.cpp app/ScreenStack.h
  app/Startup.cpp app/Startup.h
  app/StartupTrace.cpp app/StartupTrace.h
  app/Theme.h)
list(APPEND ORVO_QML_FILES
  app/AppShell.qml
  app/FailureApp.qml
  app/RootApp.qml)

list(APPEND ORVO_CORE_SOURCES
  settings/SettingsChoices.cpp settings/SettingsChoices.h)
list(APPEND ORVO_UI_SOURCES
  settings/SettingsScreen.cpp settings/SettingsScreen.h)
list(APPEND ORVO_QML_FILES
  settings/SettingsScreenView.qml)

# The shared controls: OK and Back of a TV remote for a whole window, the focus mark, a slider's
# spoken value, and the buttons, rows, switches, menu entries and drop-downs that every screen
# builds from.
list(APPEND ORVO_UI_SOURCES
  controls/AccessibleValue.cpp controls/AccessibleValue.h
  controls/KeyFocus.cpp controls/KeyFocus.h
  controls/RemoteKeys.cpp controls/RemoteKeys.h)
list(APPEND ORVO_QML_FILES
  controls/ChannelNumberEntry.qml
  controls/DialogText.qml
  controls/DimmedBackdrop.qml
  controls/FocusMark.qml
  controls/OrvoButton.qml
  controls/OrvoComboBox.qml
  controls/OrvoDialog.qml
  controls/OrvoIconButton.qml
  controls/OrvoMenuItem.qml
  controls/OrvoRow.qml
  controls/OrvoSwitch.qml)

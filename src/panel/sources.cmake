list(APPEND ORVO_CORE_SOURCES
  panel/ActivityReport.cpp
  panel/ConfigurationRefresh.cpp
  panel/JsonBody.cpp panel/JsonBody.h
  panel/MessageEligibility.cpp panel/MessageEligibility.h
  panel/PanelAnswer.cpp panel/PanelAnswer.h
  panel/PanelMessages.cpp
  panel/PanelPaths.cpp panel/PanelPaths.h
  panel/PanelRequest.cpp
  panel/PaymentRequest.cpp)
list(APPEND ORVO_UI_SOURCES
  panel/MessageCheck.cpp panel/MessageCheck.h)
list(APPEND ORVO_QML_FILES
  panel/MessageDialog.qml
  panel/PanelMessages.qml)

list(APPEND ORVO_CORE_SOURCES
  vpn/VpnController.cpp vpn/VpnController.h)

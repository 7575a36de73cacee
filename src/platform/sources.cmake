list(APPEND ORVO_CORE_SOURCES
  platform/DeviceChannel.h
  platform/DesktopDeviceChannel.cpp platform/DesktopDeviceChannel.h
  platform/ExternalPlayer.cpp platform/ExternalPlayer.h
  platform/MachineIdentity.cpp platform/MachineIdentity.h
  platform/ProcessLauncher.h platform/SystemProcessLauncher.cpp
  platform/ScreenOrientation.cpp platform/ScreenOrientation.h
  platform/WakeLock.cpp platform/WakeLock.h)

list(APPEND ORVO_CORE_SOURCES
  update/InstallerDigest.cpp update/InstallerDigest.h
  update/InstallerDownload.cpp update/InstallerDownload.h
  update/InstallerLaunch.cpp update/InstallerLaunch.h
  update/UpdateFailure.h
  update/UpdateOffer.cpp update/UpdateOffer.h)

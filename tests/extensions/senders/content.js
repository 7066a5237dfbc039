// Each frame says which it is; the background page tells who sent it.
browser.runtime.sendMessage({path: location.pathname});

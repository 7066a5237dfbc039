// Its background page is refused: the message must still be answered.
browser.runtime.sendMessage({ping: 1}).then(
  (reply) => document.documentElement.setAttribute('data-stray', JSON.stringify(reply)),
  (error) => document.documentElement.setAttribute('data-stray', 'error ' + error));

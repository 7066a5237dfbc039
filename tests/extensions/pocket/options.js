fetch('http://127.0.0.1:47801/report?name=options', {method: 'POST', mode: 'no-cors', body: '{}'});

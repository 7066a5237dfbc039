// Marks every frame it reaches, once the document is parsed.
document.documentElement.setAttribute('data-end', location.pathname);

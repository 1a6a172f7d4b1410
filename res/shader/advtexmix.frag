#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_rate;
uniform float u_gray;
uniform sampler2D u_src_tex;
uniform sampler2D u_alpha_tex;
void main() {
    float area = texture2D(u_alpha_tex, v_texCoord).a * u_rate;
    vec4 c = mix(texture2D(u_src_tex, v_texCoord), texture2D(u_texture, v_texCoord), area);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(c.rgb, vec3(g), u_gray * area), c.a) * v_fragmentColor;
}
